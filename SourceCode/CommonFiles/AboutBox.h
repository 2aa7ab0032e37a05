#pragma once
// The About box both programs show: the program's icon and name, the versions of the program,
// the calculation core and the two databases, and links to the maker and to the firm that
// programmed the program (names and addresses from the installation's settings). Each
// program gives its own string, icon and control ids.

#include <QDialog>

class CHyperLinkStatic;

struct AboutBoxLook
{
    QString settingsKey; // machine-wide key of the link names and addresses
    unsigned caption = 0;
    unsigned product = 0;
    unsigned coreRow = 0;
    unsigned dbRow = 0;
    unsigned substanceDbRow = 0;
    unsigned programmedBy = 0;
    int programIcon = 0;
    int programmerIcon = 0;
    // Control ids of the program, core, device database and substance database versions,
    // then of the maker and programmer links.
    int versionIds[4] = {};
    int makerLinkId = 0;
    int programmerLinkId = 0;
};

class CAboutBox : public QDialog
{
    Q_OBJECT
public:
    // The four versions in the order of AboutBoxLook::versionIds, each shown after "Version ".
    CAboutBox(const AboutBoxLook& look, const QString (&versions)[4], QWidget* parent);

    // The text of a version or link control, by its id.
    QString ControlText(int controlId) const;
    CHyperLinkStatic* MakerLink() const { return m_makerLink; }
    CHyperLinkStatic* ProgrammerLink() const { return m_programmerLink; }

private:
    CHyperLinkStatic* m_makerLink = nullptr;
    CHyperLinkStatic* m_programmerLink = nullptr;
};
