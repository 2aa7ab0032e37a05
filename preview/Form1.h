#pragma once
// The version notice: texts in German and English, a picture of the calibration program
// and two links to the product's web page.

#include <QLabel>
#include <QWidget>

class CHyperLinkStatic;

class TForm1 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm1(const QString& webAddress, QWidget* parent = nullptr);

    CHyperLinkStatic* Label3() const { return m_label3; }
    CHyperLinkStatic* Label6() const { return m_label6; }

private:
    QLabel* AddLabel(const char* name, const QPoint& position, const QString& text);
    CHyperLinkStatic* AddLink(const char* name, const QPoint& position, const QString& webAddress);

    CHyperLinkStatic* m_label3 = nullptr;
    CHyperLinkStatic* m_label6 = nullptr;
};
