/*
 * Turns the document's current calculation into output. SaveDocumentAsXml writes the order file,
 * and WriteTempDocument makes a private temporary copy through it. StartCalibrationProgram and
 * SendDocumentByMail both build on that temporary file. The mail body places a block of report
 * variables from OrderDataBlock into the database's template through MailBody. Temporary paths go
 * into the list the owner passed in, and failures are shown through the notifier or error boxes
 * before returning 0, false or empty.
 */
#include "OrderOutput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include "MapiMailer.h"
#include "MessageCaption.h"
#include "Notifier.h"
#include "OrderDocument.h"
#include "OsrReport.h"
#include "Process.h"
#include "ResourceStrings.h"
#include "SelectionDatabase.h"
#include "SelectionErrorBox.h"
#include "SelectionStringIds.h"
#include "TraceLog.h"
#include "WaitCursor.h"

namespace {

// The chosen row's two-point result, as choosing it left it.
void RebuildResults(CalculationResults& results, const std::vector<double>& flows)
{
    // After Free, each of the six per-point vectors is set to two zeros, so points 0 and 1 exist
    // even when fewer flows were saved.
    CalculationResults::Free(&results);
    results.NumData = 2;
    for (std::vector<double> CalculationResults::*points :
         {&CalculationResults::FlowSubstance, &CalculationResults::FlowReference, &CalculationResults::Delta,
          &CalculationResults::AlphaSubstance, &CalculationResults::AlphaReference, &CalculationResults::OutputMa})
        (results.*points).assign(2, 0.0);
    // Only the operating flows come back: saved flows {5, 50, 80} restore 5 and 50, and the other
    // five vectors stay zero.
    for (std::size_t index = 0; index < 2 && index < flows.size(); ++index)
        results.FlowSubstance[index] = flows[index];
}

} // namespace

COrderOutput::COrderOutput(COrderDocument& document, QStringList& temporaryFiles, CMapiMailer& mailer)
    : m_document(document), m_temporaryFiles(temporaryFiles), m_mailer(mailer)
{
}

int COrderOutput::SaveDocumentAsXml(const QString& path)
{
    CalculationRecord* calculation = m_document.GetCurrentCalculation();
    std::vector<double> flows;
    if (calculation) {
        // Copied before Free, which would otherwise lose the flows that RebuildResults puts back.
        flows = calculation->Results.FlowSubstance;
        // The file carries no support points.
        CalculationResults::Free(&calculation->Results);
    }
    const bool written = m_document.SaveXml(path, true);
    // This runs also when the write failed, so the calculation in memory is left with its two
    // points either way.
    if (calculation)
        RebuildResults(calculation->Results, flows);
    if (written)
        return 1;
    OSR_ERROR("order file %s not written", qUtf8Printable(path));
    ShowSelectionError(LoadResString(IDS_ORDER_NOT_SAVED).replace(QLatin1String("%1"), path));
    return 0;
}

QString COrderOutput::WriteTempDocument(const QString& folder)
{
    const QString where = folder.isEmpty() ? QDir::tempPath() : folder;
    // Created by the system with a unique name, readable by the user alone.
    QTemporaryFile file(where + QStringLiteral("/OSR_XXXXXX.xml"));
    // The file has to outlive this object: SaveDocumentAsXml writes it again by path after close,
    // and removing it is left to whoever works through m_temporaryFiles.
    file.setAutoRemove(false);
    if (!file.open()) {
        OSR_ERROR("no temporary order file in %s", qUtf8Printable(where));
        ShowSelectionError(LoadResString(IDS_ORDER_NOT_SAVED).replace(QLatin1String("%1"), where));
        return {};
    }
    const QString path = file.fileName();
    file.close();
    if (SaveDocumentAsXml(path) != 1) {
        // The failed file is removed rather than listed; SaveDocumentAsXml has already shown the
        // error.
        QFile::remove(path);
        return {};
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    m_temporaryFiles.append(path);
    return path;
}

bool COrderOutput::StartCalibrationProgram(const QString& osrpath, const QString& folder)
{
    if (osrpath.isEmpty()) {
        GetNotifier().MessageBox(LoadResString(IDS_NO_CALIBRATION_PROGRAM), LoadResString(IDS_PRODUCT),
                                 MB_OK | MB_ICONWARNING);
        return false;
    }
    const QString file = WriteTempDocument(folder);
    if (file.isEmpty()) {
        OSR_ERROR("Could not save temporary file");
        return false;
    }
    // The path is the program and the file its one argument: a path with blanks stays one.
    const QFileInfo program(osrpath);
    // Checking before the start means a missing or non-executable path gets the same warning as a
    // start that failed.
    if (!program.isFile() || !program.isExecutable() || !StartDetachedProcess(osrpath, {file})) {
        OSR_ERROR("%s could not be started", qUtf8Printable(osrpath));
        GetNotifier().MessageBox(LoadResString(IDS_START_FAILED), LoadResString(IDS_PRODUCT), MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

QString COrderOutput::OrderDataBlock(const COrderDocument& document, const QString& language)
{
    const CalculationRecord* calculation = document.GetCurrentCalculation();
    if (!calculation)
        return {};
    COsrReport report;
    report.SetDocument(&document);
    report.SetLanguage(language);
    // Every value is a report variable of the current calculation, so the names below must match
    // the report's variable names.
    const auto value = [&](const char* name) { return report.GetVariable(QString::fromLatin1(name), *calculation); };
    const auto line = [&](std::initializer_list<const char*> names) {
        QStringList values;
        for (const char* name : names)
            values << value(name);
        // Example: line({"SUB_TEMP_VAL", "SUB_TEMP_UNI"}) joins the two values with a blank and
        // ends them with a newline, such as "20 °C\n".
        return values.join(QLatin1Char(' ')) + QLatin1Char('\n');
    };
    QString block;
    // The warning part, with caption, error and warning texts and a blank line after them, appears
    // only when the report gives a warning caption.
    if (!value("WARNING_CAPTION").isEmpty())
        block += value("WARNING_CAPTION") + QLatin1Char('\n') + value("ERROR_MSG") + QLatin1Char('\n') +
                 value("WARNING_MSG") + QStringLiteral("\n\n");
    block += line({"DEVICETYPE"}) + line({"CONE_SIZE"}) + line({"CONE_TYPE"}) + line({"FLOAT_SHAPE"}) +
             line({"FLOAT_MATERIAL"}) + QLatin1Char('\n');
    block += line({"SUB_NAME"}) + line({"SUB_TEMP_VAL", "SUB_TEMP_UNI"}) +
             line({"SUB_PRESS_VAL", "SUB_PRESS_UNI", "SUB_PRESS_REF"}) +
             line({"SUB_DENS_VAL", "SUB_DENS_UNI", "SUB_DENS_REF"}) + line({"SUB_VISC_VAL", "SUB_VISC_UNI"}) +
             line({"SUB_FLOW_RANGE", "SUB_FLOW_UNI", "SUB_FLOW_TYPE", "SUB_FLOW_REF"}) +
             line({"SUB_FLOW_MAX", "SUB_FLOW_UNI"}) + QLatin1Char('\n');
    return block;
}

QString COrderOutput::MailBody(const QString& bodyTemplate, const QString& block)
{
    static const QString marker = QStringLiteral("<DNM_DATA>");
    // Every occurrence of the marker is replaced, in a copy because the template is const.
    if (bodyTemplate.contains(marker))
        return QString(bodyTemplate).replace(marker, block);
    return bodyTemplate + QStringLiteral("\n\n") + block;
}

int COrderOutput::SendDocumentByMail(const QString& language, const QString& folder)
{
    CWaitCursor wait;
    if (!m_mailer.IsAvailable()) {
        ShowSelectionError(IDS_NO_MAIL_PROGRAM);
        return 0;
    }
    // The shared session is tried first. Only when it fails is a new logon attempted, and without
    // a parent widget it asks for no logon dialog.
    if (!m_mailer.IsLoggedOn() && !m_mailer.LogonShared() && !m_mailer.Logon(QString(), QString(), nullptr)) {
        ShowSelectionError(IDS_MAIL_LOGON_FAILED);
        return 0;
    }
    const QString block = OrderDataBlock(m_document, language);
    // The texts of the file installed now: an update may have replaced it.
    g_dnmDb.FollowInstalledFile();
    CMailDraft draft;
    draft.AddRecipients(g_dnmDb.LookupMessage(QStringLiteral("Email_Recipient"), language), CMailDraft::To);
    draft.Subject = g_dnmDb.LookupMessage(QStringLiteral("Email_Subject"), language);
    const QString bodyTemplate = g_dnmDb.LookupMessage(QStringLiteral("Email_Body"), language);
    // Without the order file there is nothing to offer: the box about it has been shown.
    const QString file = WriteTempDocument(folder);
    if (file.isEmpty())
        return 0;
    draft.AttachmentPaths << file;
    // The attachment is offered under a fixed title instead of its random temporary name.
    draft.AttachmentTitles << QStringLiteral("DUNMERE.XML");
    draft.Body = MailBody(bodyTemplate, block);
    // With resolve false the database's recipients go out as written; with dialog true the mail
    // program shows its compose window.
    if (!m_mailer.Send(draft, false, true, nullptr)) {
        OSR_ERROR("mail not sent: %u", static_cast<unsigned>(m_mailer.LastError()));
        ShowSelectionError(IDS_MAIL_FAILED);
        return 0;
    }
    return 1;
}
