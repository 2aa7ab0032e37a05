/*
 * Plays named sound events through a replaceable player. The desktop player runs the desktop's
 * sound helper with the event's desktop name, and a scoped object swaps the process-wide player
 * for its lifetime.
 */
#include "SoundEvents.h"

#include <QApplication>
#include <QStandardPaths>

#include "Process.h"

namespace {

// The desktop's names of the program's sound events.
QString DesktopSoundName(const QString& eventName)
{
    // Three event names are mapped; any other name is passed on unchanged.
    if (eventName == QLatin1String("DeviceConnect"))
        return QStringLiteral("device-added");
    if (eventName == QLatin1String("DeviceDisconnect"))
        return QStringLiteral("device-removed");
    if (eventName == QLatin1String("SystemHand"))
        return QStringLiteral("dialog-error");
    return eventName;
}

class CDesktopSoundPlayer : public ISoundPlayer
{
public:
    void Play(const QString& eventName) override
    {
        const QString player = QStandardPaths::findExecutable(QStringLiteral("canberra-gtk-play"));
        // The helper is looked up on each call; when it is missing or its start reports failure,
        // the system beep plays instead.
        if (player.isEmpty() || !StartDetachedProcess(player, {QStringLiteral("--id"), DesktopSoundName(eventName)}))
            QApplication::beep();
    }
};

// Returns a reference to the pointer itself, so a scoped player can replace it; nested scopes
// restore in reverse order.
ISoundPlayer*& CurrentPlayer()
{
    static CDesktopSoundPlayer desktop;
    static ISoundPlayer* current = &desktop;
    return current;
}

} // namespace

void PlaySoundEvent(const QString& eventName)
{
    CurrentPlayer()->Play(eventName);
}

CScopedSoundPlayer::CScopedSoundPlayer(ISoundPlayer* player) : m_previous(CurrentPlayer())
{
    CurrentPlayer() = player;
}

CScopedSoundPlayer::~CScopedSoundPlayer()
{
    CurrentPlayer() = m_previous;
}
