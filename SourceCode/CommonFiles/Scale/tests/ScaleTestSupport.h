#pragma once
// What the scale tests share: the interface language for a test's duration, the shipped
// sample definitions, a comparison of two drawings, and PNG artifacts for a person to check.

#include <QString>
#include <QStringList>
#include <string>
#include <utility>
#include <vector>

#include "FontHeight.h"

class CScale;
class QImage;

class CScopedDisplayLanguage
{
public:
    explicit CScopedDisplayLanguage(const char* languageCode);
    ~CScopedDisplayLanguage();
    CScopedDisplayLanguage(const CScopedDisplayLanguage&) = delete;
    CScopedDisplayLanguage& operator=(const CScopedDisplayLanguage&) = delete;

private:
    QString m_previous;
};

// The ".ska" files of data/Scales, by name.
QStringList SampleDefinitions();

// Layers (name, switches, order) and every object's attributes and variables compare equal.
void ExpectSameDrawing(const CScale& expected, const CScale& actual);

// Writes the image to the scale folder of the test artifacts and returns its path.
QString SaveArtifact(const QImage& image, const QString& name);

// Fonts whose ascent is a fixed share of the height and whose texts have one fixed width.
class CFixedTextMeasure : public ITextMeasure
{
public:
    explicit CFixedTextMeasure(double ascentRatio = 0.8, int textWidth = 819)
        : m_ascentRatio(ascentRatio), m_textWidth(textWidth)
    {
    }
    std::string DeviceKey() const override { return "fixed:" + std::to_string(m_ascentRatio); }
    bool FontAscent(const std::string&, int height, int, int* ascent) override
    {
        ++measured;
        *ascent = static_cast<int>(height * m_ascentRatio);
        return true;
    }
    int TextWidth(const std::string&, int, const std::string&) override { return m_textWidth; }

    int measured = 0;

private:
    double m_ascentRatio;
    int m_textWidth;
};

// Reference points of a block from (flow, SKT) pairs; the rest unused.
void SetReferencePoints(CScale* scale, int block, const std::vector<std::pair<double, double>>& points);
// The realistic points of a sample order: eight flows in l/h with their SKT values.
std::vector<std::pair<double, double>> SampleOrderPoints(double factor = 1.0);
