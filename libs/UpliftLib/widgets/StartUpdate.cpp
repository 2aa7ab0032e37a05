#include "StartUpdate.h"

#include <QDateTime>
#include <QFileInfo>
#include <QScopeGuard>
#include <functional>

#include "Notifier.h"
#include "ProgramFolder.h"
#include "ResourceStrings.h"
#include "SplashScreen.h"
#include "TextCodec.h"
#include "TraceLog.h"
#include "Uplift.h"
#include "WinAppEx.h"

namespace {

// Installs the files of the list that was read; false when the program is to end for the
// update program.
bool FinishUpdate(CUplift& uplift, CWinAppEx& app, const StartUpdateTexts& texts, const QString& settingsPath,
                  const std::function<void(unsigned)>& fail)
{
    switch (uplift.UpdateFiles()) {
    case UPDATE_RESULT_OK:
        // Stores the next update time.
        uplift.SaveSettingsToFile(uplift.GetSettings(), settingsPath);
        app.SetSplashStatusText(LoadResString(texts.succeeded), 0);
        OSR_TRACE("CUplift::UpdateFiles OK");
        break;
    case UPDATE_RESULT_HAD_SHARED:
        OSR_LOG(LOGLEVEL_INFO, "CUplift::UpdateFiles HAD_SHARED");
        app.SetSplashStatusText(LoadResString(texts.restarting), 0);
        // The settings stay due until the update program has replaced the held files.
        if (uplift.RestartAndUpdate(CUplift::GetProgramFolder() + QStringLiteral("uplift"), GetExecutablePath(), 2000))
            return false;
        if (uplift.HandOverDeclined()) {
            // The update program had these files once; they wait for the next update list.
            OSR_LOG(LOGLEVEL_INFO, "CUplift::RestartAndUpdate DECLINED, Start ohne Update");
            break;
        }
        OSR_ERROR("CUplift::RestartAndUpdate FAILED");
        fail(texts.restartFailed);
        break;
    case UPDATE_RESULT_FAILED:
        OSR_ERROR("CUplift::UpdateFiles FAILED");
        fail(texts.filesFailed);
        break;
    }
    return true;
}

} // namespace

bool RunUpdateAtStart(CWinAppEx& app, const StartUpdateTexts& texts, const QString& errorCaption)
{
    const auto fail = [&](unsigned textId) {
        GetNotifier().MessageBox(LoadResString(textId), errorCaption, MB_OK | MB_ICONSTOP);
    };
    const QString settingsPath = CUplift::GetProgramFolder() + QStringLiteral("Uplift.xml");
    // Without a settings file updates were never set up: the same as no protocol.
    if (!QFileInfo::exists(settingsPath))
        return true;
    CUplift uplift;
    uplift.SetTraceLog(&g_traceLog);
    uplift.SetProgressWindow(app.GetSplash());
    const UpdateSettings settings = uplift.LoadSettingsFromFile(settingsPath);
    if (settings.protocol == UPDATE_PROTOCOL_NONE)
        return true;
    if (!IsUpdateDue(settings, QDateTime::currentDateTime())) {
        OSR_TRACE("Update not scheduled nextUplift=%s", ToCp1252(FormatUpdateTime(settings.nextUpdate)).c_str());
        return true;
    }

    app.SetSplashStatusText(LoadResString(texts.running), 0);
    // The user may give up on a slow source: the program then starts without the update.
    CSplashScreen* splash = app.GetSplash();
    if (splash) {
        splash->ShowCancel(LoadResString(texts.cancel));
        uplift.SetCancelCheck([splash] { return splash->CancelRequested(); });
    }
    const auto hideCancel = qScopeGuard([splash] {
        if (splash)
            splash->ShowCancel(QString());
    });
    if (!uplift.Init(settings)) {
        OSR_ERROR("CUplift::Init FAILED");
        fail(texts.initFailed);
        return true;
    }
    if (!uplift.LoadUpdateList()) {
        const ListRefusal refusal = uplift.GetListRefusal();
        OSR_ERROR("CUplift::LoadUpdateList FAILED: %s",
                  refusal == ListRefusal::None ? "Update-Liste nicht geladen" : "Update-Liste abgelehnt");
        switch (refusal) {
        case ListRefusal::None:
            fail(texts.listFailed);
            break;
        case ListRefusal::Signature:
            fail(texts.signatureRejected);
            break;
        case ListRefusal::SignedAhead:
            fail(texts.signedAhead);
            break;
        case ListRefusal::SignedEarlier:
            fail(texts.signedEarlier);
            break;
        case ListRefusal::RecordAhead:
            fail(texts.recordAhead);
            break;
        case ListRefusal::RecordUnreadable:
            fail(texts.recordUnreadable);
            break;
        }
        return true;
    }
    return FinishUpdate(uplift, app, texts, settingsPath, fail);
}
