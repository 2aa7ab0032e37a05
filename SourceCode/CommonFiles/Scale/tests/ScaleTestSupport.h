#pragma once
// What the scale tests share: the interface language for a test's duration, the shipped
// sample definitions, a comparison of two drawings, and PNG artifacts for a person to check.

#include <QString>
#include <QStringList>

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

// Writes the image to the test artifacts folder and returns its path.
QString SaveArtifact(const QImage& image, const QString& name);
QString ArtifactPath(const QString& name);
