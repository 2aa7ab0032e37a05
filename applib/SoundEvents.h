#pragma once
// Sounds by their event name ("DeviceConnect", "DeviceDisconnect", "SystemHand" for the
// error beep). The desktop's event sound plays when the desktop has a player for it,
// otherwise the system beep; tests put a player of their own in place.

#include <QString>

class ISoundPlayer
{
public:
    virtual ~ISoundPlayer() = default;
    virtual void Play(const QString& eventName) = 0;
};

// Does not wait for the sound to end.
void PlaySoundEvent(const QString& eventName);

// Puts a player in place while it lives; the one before comes back afterwards.
class CScopedSoundPlayer
{
public:
    explicit CScopedSoundPlayer(ISoundPlayer* player);
    ~CScopedSoundPlayer();
    CScopedSoundPlayer(const CScopedSoundPlayer&) = delete;
    CScopedSoundPlayer& operator=(const CScopedSoundPlayer&) = delete;

private:
    ISoundPlayer* m_previous;
};
