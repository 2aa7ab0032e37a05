// Fuzz target of the scale definition reader: whatever a file holds, reading it never
// crashes or hangs, and what was read is written, read again and written to the same bytes.

#include <QCoreApplication>
#include <string>
#include <tinyxml.h>

#include "FuzzTarget.h"
#include "Scale.h"
#include "XmlFile.h"

namespace {

std::string Written(const CScale& scale)
{
    TiXmlDocument document;
    scale.WriteXml(AddXmlElement(&document, "scale"));
    TiXmlPrinter printer;
    document.Accept(&printer);
    return printer.CStr();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TiXmlDocument document;
    CScale scale;
    if (ParseXmlBuffer(std::string(reinterpret_cast<const char*>(data), size), &document) && document.RootElement())
        scale.ReadXml(document.RootElement());
    const std::string first = Written(scale);
    CScale again;
    if (!ParseXmlBuffer(first, &document) || !again.ReadXml(document.RootElement()))
        FuzzFail("a written scale could not be read");
    if (Written(again) != first)
        FuzzFail("writing what was read gave other bytes");
    return 0;
}
