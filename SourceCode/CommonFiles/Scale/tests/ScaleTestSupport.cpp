/*
 * Helpers shared by the scale tests: a scoped display-language switch, the sorted list of sample
 * definition files, a comparison of two scales through the saved form of their objects, and small
 * setters for artifact images, reference points and sample flow points. The comparison and the
 * setters work only through the public CScale interface, so one helper can serve scales that were
 * loaded, built or edited.
 */
#include "ScaleTestSupport.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include "NumberFormatting.h"
#include "Scale.h"
#include "TestSupport.h"

// m_previous is captured in the initialiser before the new language is set, and the destructor
// puts it back, so a test does not leave its language behind.
CScopedDisplayLanguage::CScopedDisplayLanguage(const char* languageCode) : m_previous(DisplayLanguage())
{
    SetDisplayLanguage(QString::fromLatin1(languageCode));
}

CScopedDisplayLanguage::~CScopedDisplayLanguage()
{
    SetDisplayLanguage(m_previous);
}

QStringList SampleDefinitions()
{
    // OSR_SOURCE_DIR is a build-time path; only regular .ska files are listed, sorted by name, so
    // the tests see them in a fixed order.
    const QDir folder(QStringLiteral(OSR_SOURCE_DIR "/data/Scales"));
    QStringList paths;
    for (const QString& name : folder.entryList({"*.ska"}, QDir::Files, QDir::Name))
        paths << folder.filePath(name);
    return paths;
}

namespace {

// An object as the file writes it: every attribute but the id.
std::string Written(const CScaleObject& object)
{
    TiXmlElement element("scaleobject");
    object.Save(&element);
    TiXmlPrinter printer;
    element.Accept(&printer);
    return printer.CStr();
}

} // namespace

// Layers and objects are matched by position; the ASSERTs on the counts end the whole function on
// a mismatch before an index could run past the shorter list.
void ExpectSameDrawing(const CScale& expected, const CScale& actual)
{
    EXPECT_EQ(actual.GetWidth(), expected.GetWidth());
    EXPECT_EQ(actual.GetHeight(), expected.GetHeight());
    EXPECT_EQ(actual.GetOffsetX(), expected.GetOffsetX());
    EXPECT_EQ(actual.GetOffsetY(), expected.GetOffsetY());
    EXPECT_EQ(actual.GetLanguage(), expected.GetLanguage());
    ASSERT_EQ(actual.Layers().size(), expected.Layers().size());
    for (std::size_t l = 0; l < expected.Layers().size(); ++l) {
        const CScaleLayer& a = *actual.Layers()[l];
        const CScaleLayer& e = *expected.Layers()[l];
        SCOPED_TRACE(e.m_name);
        EXPECT_EQ(a.m_name, e.m_name);
        EXPECT_EQ(a.m_visible, e.m_visible);
        EXPECT_EQ(a.m_printable, e.m_printable);
        EXPECT_EQ(a.m_sortOrder, e.m_sortOrder);
        ASSERT_EQ(a.Objects().size(), e.Objects().size());
        for (std::size_t o = 0; o < e.Objects().size(); ++o)
            EXPECT_EQ(Written(*a.Objects()[o]), Written(*e.Objects()[o]));
    }
    ASSERT_EQ(actual.Variables().size(), expected.Variables().size());
    for (std::size_t v = 0; v < expected.Variables().size(); ++v) {
        // Variables are compared by name, friendly name and access level only, not by value.
        EXPECT_EQ(actual.Variables()[v].name, expected.Variables()[v].name);
        EXPECT_EQ(actual.Variables()[v].friendlyname, expected.Variables()[v].friendlyname);
        EXPECT_EQ(actual.Variables()[v].accesslevel, expected.Variables()[v].accesslevel);
    }
}

QString SaveArtifact(const QImage& image, const QString& name)
{
    const QString path = ArtifactPath("scale/" + name);
    // A failed save is reported, but the path is still returned.
    EXPECT_TRUE(image.save(path)) << path.toStdString();
    return path;
}

void SetReferencePoints(CScale* scale, int block, const std::vector<std::pair<double, double>>& points)
{
    ScaleDynamicData& data = scale->DynamicData(block);
    // Only the first kScaleReferencePoints entries are used; slots past the given count are reset
    // to a default point, so no earlier point survives.
    for (int i = 0; i < kScaleReferencePoints; ++i)
        data.points[i] = i < static_cast<int>(points.size()) ? ScaleReferencePoint{points[i].first, points[i].second}
                                                             : ScaleReferencePoint{};
}

std::vector<std::pair<double, double>> SampleOrderPoints(double factor)
{
    const std::pair<double, double> points[] = {{40, 9.5},   {80, 20.4},  {120, 31.6}, {160, 43.1},
                                                {200, 54.8}, {240, 66.7}, {300, 83.9}, {350, 98.2}};
    std::vector<std::pair<double, double>> scaled;
    for (const auto& [flow, skt] : points)
        scaled.emplace_back(flow * factor, skt);
    return scaled;
}
