#pragma once
// A sound player for tests: notes the event names it is asked to play, in order.

#include <QString>
#include <QStringList>

#include "SoundEvents.h"

class CRecordingSoundPlayer : public ISoundPlayer
{
public:
    void Play(const QString& eventName) override { played << eventName; }
    QStringList played;
};
