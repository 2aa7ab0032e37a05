#pragma once
// What the results list shows of the rows of a selection run and what choosing one writes
// into the order: the class colours, the cell and tooltip texts, which rows are hidden, the
// column widths. No widgets; the results page shows what this gives.

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "SelectionRow.h"

class COrderDocument;

// The version texts a chosen row writes into the order's current calculation.
struct SelectionVersions
{
    QString Program;
    QString Core;
    QString Database;
    QString SubstanceDatabase;
};

class CResultTable
{
public:
    static constexpr int kColumnCount = 10;
    // Colour and legend text (string id) of a class.
    static COLORREF ClassColor(SelectionRowClass rowClass);
    static unsigned LegendTextId(SelectionRowClass rowClass);
    static QString LegendHtml(SelectionRowClass rowClass);

    // The headers of columns 0 to 9, with the run's Q-Min and Q-Max headers.
    static QStringList Headers(const QString& qMinHeader, const QString& qMaxHeader);
    // The texts of columns 1 to 9.
    static QStringList CellTexts(const SelectionRow& row);
    // The HTML tip of a row in a language; empty when there is nothing to say.
    static QString TipText(const SelectionRow& row, const QString& language);

    struct Filling
    {
        std::vector<int> Shown; // row indexes in list order
        int Hidden = 0;
        int Total = 0;
        bool ShowAllTicked = false; // every row would have been hidden after a run
    };
    // Classes the rows (their colour is stored) and says which the list shows: all, or with
    // hide only the preferred ones; when a run would hide every row, all are shown and the
    // show-all box is ticked.
    static Filling Fill(std::vector<SelectionRow>& rows, bool hide, bool calledByRun);
    // "Insgesamt %d Ergebnisse (%d sind versteckt)".
    static QString StatusText(int total, int hidden);

    // Widths of columns 1 to 9 for a page of that client width.
    static std::array<int, 9> ColumnWidths(int clientWidth);

    // The row as the order's device and a two-point result (its minimum and maximum flow),
    // an order without the revisions of earlier ones; the version texts are written also
    // without a row.
    static void ChooseRow(COrderDocument& document, const SelectionRow* row, const SelectionVersions& versions);

    // The help page at the results chapter.
    static QString HelpPath(const QString& programFolder, const QString& language);
};
