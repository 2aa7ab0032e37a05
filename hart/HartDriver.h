#pragma once
// The HART protocol driver. It knows the commands of a device only from driver
// description files: per command number the typed fields of request and response, the
// response codes, and the message texts through which every text it shows or logs goes.

#include <QString>
#include <array>
#include <map>
#include <memory>

#include "HartCommand.h"
#include "WinTypes.h"

class CHartLogSink;
class CHartPort;
class TiXmlElement;

class CHartDriver
{
public:
    // Command numbers 0 to 254 have a slot; 255 has none.
    static constexpr int kCommandSlots = 255;

    explicit CHartDriver(CHartPort* port = nullptr);
    virtual ~CHartDriver();
    CHartDriver(const CHartDriver&) = delete;
    CHartDriver& operator=(const CHartDriver&) = delete;

    virtual void Log(const QString& text);
    // The message text of the key, or the key itself.
    virtual QString Translate(const QString& key) const;

    void SetNotifySink(CHartLogSink* sink) { notifySink = sink; }
    CHartLogSink* NotifySink() const { return notifySink; }
    CHartPort* Port() const { return port; }

    void FreeCommands();
    // merge FALSE replaces the whole table (the first description of a number wins);
    // merge TRUE replaces per number (the last wins) and overwrites message texts.
    // A file that cannot be read or parsed changes nothing.
    BOOL LoadDriverData(const QString& path, BOOL merge);
    BOOL ParseDriverData(const TiXmlElement* root, BOOL merge);
    // An independent copy of the template with its own buffer.
    BOOL GetCommand(int number, CHartCommand& command) const;

protected:
    CHartPort* port = nullptr;
    CHartLogSink* notifySink = nullptr;

private:
    std::array<std::unique_ptr<CHartCommand>, kCommandSlots> commands;
    std::map<QString, QString> messages;
};
