/*
 * Loads an XML driver description into a table of 255 command templates and a map from message
 * keys to texts, and passes log lines to the notify sink. ParseDriverData reads the messages
 * first, then each command element, which becomes a CHartCommand with its fields, its buffer and
 * its response codes. GetCommand hands out copies of the templates, and Translate looks up texts.
 * ToSink keeps the first exception the sink throws, and the sink gets no more lines until
 * TakeSinkFault takes it.
 */
#include "HartDriver.h"

#include <tinyxml.h>
#include <utility>

#include "HartLogSink.h"
#include "TextCodec.h"
#include "XmlFile.h"

namespace {

std::string UpperAttribute(const TiXmlElement* element, const char* name)
{
    std::string text = XmlText(element, name);
    // ASCII only, so "yes" and "Yes" both compare equal to "YES".
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

QString TextAttribute(const TiXmlElement* element, const char* name)
{
    return FromCp1252(XmlText(element, name));
}

std::uint8_t ByteAttribute(const TiXmlElement* element, const char* name)
{
    // Keeps the low 8 bits of the value; for example, 300 gives 44.
    return static_cast<std::uint8_t>(XmlInt(element, name));
}

CHartField ParseField(const TiXmlElement* element)
{
    CHartField field;
    // Dots are removed from the name, so "A.B" is stored as "AB".
    field.name = TextAttribute(element, "name").remove(QLatin1Char('.'));
    const HartFieldType type = HartFieldTypeFromText(UpperAttribute(element, "type"));
    field.type = type;
    field.size = ByteAttribute(element, "size");
    // A size of 0, or none given, takes the default size of the type.
    if (field.size == 0)
        field.size = DefaultFieldSize(type);
    // A field is in the request only when the attribute says YES, and in the response unless it
    // says NO; a field without either attribute is in the response only.
    field.inRequest = UpperAttribute(element, "isinrequest") == "YES";
    field.inResponse = UpperAttribute(element, "isinresponse") != "NO";
    return field;
}

std::unique_ptr<CHartCommand> ParseCommand(const TiXmlElement* element, std::uint8_t number)
{
    auto command = std::make_unique<CHartCommand>();
    command->number = number;
    command->minAccessLevel = ByteAttribute(element, "minaccesslevel");
    command->description = TextAttribute(element, "description");
    // Without the attribute the priority is the command number.
    command->executionPriority =
        XmlText(element, "executionpriority").empty() ? number : XmlInt(element, "executionpriority");
    for (const TiXmlElement* field = element->FirstChildElement("field"); field;
         field = field->NextSiblingElement("field"))
        command->fields.push_back(ParseField(field));
    // Called only after every field is in the list.
    command->AllocateBuffer();
    for (const TiXmlElement* response = element->FirstChildElement("response"); response;
         response = response->NextSiblingElement("response")) {
        const std::string level = UpperAttribute(response, "level");
        HartResponse entry;
        // Any other level, a missing one included, counts as an error.
        entry.level = level == "SUCCESS"   ? HART_RESPONSE_SUCCESS
                      : level == "WARNING" ? HART_RESPONSE_WARNING
                                           : HART_RESPONSE_ERROR;
        entry.text = TextAttribute(response, "text");
        // For a code given twice, the last entry wins.
        command->responses[XmlInt(response, "code")] = entry;
    }
    return command;
}

} // namespace

void CHartDriver::Log(const QString& text)
{
    ToSink([&](CHartLogSink& sink) { sink.Log(text); });
}

void CHartDriver::LogFailure(const QString& text)
{
    ToSink([&](CHartLogSink& sink) { sink.LogFailure(text); });
}

void CHartDriver::ToSink(const std::function<void(CHartLogSink&)>& write)
{
    CHartLogSink* sink = notifySink.load();
    if (!sink)
        return;
    {
        std::lock_guard<std::mutex> lock(m_sinkFaultMutex);
        if (m_sinkFault)
            return;
    }
    // The sink may be a plug-in's module: what it throws must not end the exchange that
    // logged, nor the poll thread.
    try {
        write(*sink);
    } catch (...) {
        {
            std::lock_guard<std::mutex> lock(m_sinkFaultMutex);
            // Another thread may have stored a fault between the two locks. Only the first fault
            // is kept and reported, once.
            if (m_sinkFault)
                return;
            m_sinkFault = std::current_exception();
        }
        ReportSinkFault();
    }
}

std::exception_ptr CHartDriver::TakeSinkFault()
{
    std::lock_guard<std::mutex> lock(m_sinkFaultMutex);
    return std::exchange(m_sinkFault, nullptr);
}

QString CHartDriver::Translate(const QString& key) const
{
    const auto found = messages.find(key);
    return found == messages.end() ? key : found->second;
}

void CHartDriver::FreeCommands()
{
    // The table keeps its 255 slots, all of them empty.
    for (auto& slot : commands)
        slot.reset();
    messages.clear();
}

BOOL CHartDriver::LoadDriverData(const QString& path, BOOL merge)
{
    TiXmlDocument document;
    if (!LoadXmlFile(path, &document))
        return FALSE;
    return ParseDriverData(document.FirstChildElement("hartdriver"), merge);
}

BOOL CHartDriver::ParseDriverData(const TiXmlElement* root, BOOL merge)
{
    if (!merge)
        FreeCommands();
    if (!root)
        return FALSE;
    if (const TiXmlElement* list = root->FirstChildElement("messages")) {
        for (const TiXmlElement* message = list->FirstChildElement("message"); message;
             message = message->NextSiblingElement("message"))
            messages[TextAttribute(message, "key")] = TextAttribute(message, "text");
    }
    if (const TiXmlElement* list = root->FirstChildElement("commands")) {
        for (const TiXmlElement* element = list->FirstChildElement("command"); element;
             element = element->NextSiblingElement("command")) {
            const auto number = ByteAttribute(element, "id");
            // Command number 255 has no slot.
            if (number >= kCommandSlots)
                continue;
            std::unique_ptr<CHartCommand>& slot = commands[number];
            // With merge the last description of a number replaces the slot. Without it the table
            // was emptied first, so a later duplicate finds the slot taken and the first
            // description stays.
            if (merge)
                slot.reset();
            if (!slot)
                slot = ParseCommand(element, number);
        }
    }
    return TRUE;
}

BOOL CHartDriver::GetCommand(int number, CHartCommand& command) const
{
    if (number < 0 || number >= kCommandSlots || !commands[static_cast<std::size_t>(number)])
        return FALSE;
    // Copied through CHartCommand's assignment.
    command = *commands[static_cast<std::size_t>(number)];
    return TRUE;
}
