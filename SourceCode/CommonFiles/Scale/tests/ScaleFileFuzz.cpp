// Fuzz target of the scale definition reader: whatever a file holds, reading it never
// crashes or hangs, and what was read is written, read again and written to the same bytes.

#include <QCoreApplication>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <tinyxml.h>

#include "FontHeight.h"
#include "FuzzTarget.h"
#include "Notifier.h"
#include "Scale.h"
#include "XmlFile.h"

namespace {

// Fonts of a fixed shape, so that generation runs without a font system.
class CFixedMeasure : public ITextMeasure
{
public:
    std::string DeviceKey() const override { return "fuzz"; }
    bool FontAscent(const std::string&, int height, int, int* ascent) override
    {
        *ascent = static_cast<int>(height * 0.9);
        return true;
    }
    int TextWidth(const std::string&, int height, const std::string& text) override
    {
        return static_cast<int>(
            std::min<long long>(1000000, static_cast<long long>(text.size()) * std::abs(height / 2)));
    }
};

class CSilentNotifier : public INotifier
{
public:
    int MessageBox(const QString&, const QString&, unsigned flags) override { return DefaultAnswer(flags); }
    QString GetOpenFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString GetSaveFileName(const QString&, const QString&, const QString&) override { return {}; }
};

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
    static CSilentNotifier notifier;
    SetNotifier(&notifier);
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

    // Whatever the definition holds, generating from it ends and stays within its bounds.
    static CFixedMeasure measure;
    scale.SetTextMeasure(&measure);
    for (int block = 1; block <= 2; ++block) {
        ScaleDynamicData& data = scale.DynamicData(block);
        data.subdivisions = 10;
        for (int i = 0; i < 12; ++i)
            data.points[i] = {(12 - i) * 12.5, data.sktmin + (data.sktmax - data.sktmin) * (12 - i) / 12.0};
    }
    scale.BuildDynamicLayers(true);
    return 0;
}
