#pragma once
// The ways the selection program passes a chosen device on: the order file (saved where
// the user says, or privately in the temporary folder for the calibration program and the
// mail), the hand-over to the calibration program, and the mail with the order attached.
// The wizard checks first that a row is chosen; this class tells its failures through the
// notifier.

#include <QString>
#include <QStringList>

class CMapiMailer;
class COrderDocument;

class COrderOutput
{
public:
    COrderOutput(COrderDocument& document, QStringList& temporaryFiles, CMapiMailer& mailer);

    // Writes the order without the calculation's support points and puts the chosen row's
    // two flows back afterwards. 1 when written; 0 (after an error box) when not.
    int SaveDocumentAsXml(const QString& path);
    // A private order file "OSR_..." in the folder (the temporary folder when empty), kept in
    // the list of files deleted at exit; empty when it could not be written.
    QString WriteTempDocument(const QString& folder = QString());
    // Starts the calibration program with a temporary order file as its one argument.
    bool StartCalibrationProgram(const QString& osrpath, const QString& folder = QString());
    // The order by mail through the desktop's mail program; 1 when handed over.
    int SendDocumentByMail(const QString& language, const QString& folder = QString());

    // The order's data as the mail text lists them.
    static QString OrderDataBlock(const COrderDocument& document, const QString& language);
    // The template with "<DNM_DATA>" replaced by the block, or the block after the text.
    static QString MailBody(const QString& bodyTemplate, const QString& block);

private:
    COrderDocument& m_document;
    QStringList& m_temporaryFiles;
    CMapiMailer& m_mailer;
};
