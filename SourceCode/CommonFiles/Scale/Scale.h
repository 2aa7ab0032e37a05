#pragma once
// The scale document: size and position of one dial plate, its layers of objects, its
// text variables, up to two dynamic definitions from which the flow graduation is
// generated, and the parameter set of the laser marking system. Read from and written to
// scale definition files (".ska").

#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ScaleLayer.h"

class TiXmlElement;
class ITextMeasure;

enum ScaleBaseType : int { SCALE_BASE_UNDEFINED = 0, SCALE_BASE_LINE = 1, SCALE_BASE_CIRCLE = 2 };
enum RestPointType : int { REST_POINT_NONE = 0, REST_POINT_FIXED = 1, REST_POINT_VARIABLE = 2 };
enum TextCorrectionScheme : int { SCHEME_SPREAD_Y = 0, SCHEME_SPREAD_X = 1, JUMP_UP = 2, JUMP_DOWN = 3 };

constexpr int kScaleReferencePoints = 20;
constexpr std::size_t kMaxScaleFontName = 64;

struct ScaleVariable
{
    std::string name;
    std::string value;
    std::string friendlyname;
    int accesslevel = 0;
    bool operator==(const ScaleVariable&) const = default;
};

struct ScaleTickStyle
{
    int length = 0;
    int width = 0;        // pen width
    int offset = 0;       // gap between base and tick
    bool cangrow = false; // lengthened to reach past its label
};

struct ScaleLabelStyle
{
    int offsetx = 0;
    int offsety = 0;
    int offsetline = 0;
    int textsize = 0;
    std::string fontname;
    int align = ALIGN_LEFT;
    int orientation = 0;
};

struct ScaleReferencePoint
{
    double flow = -1.0; // -1.0: unused
    double skt = 0.0;
};

struct ScaleDynamicData
{
    void Clear() { *this = ScaleDynamicData(); }

    int baseType = SCALE_BASE_UNDEFINED;
    int subdivisions = 1;
    int cx = 0, cy = 0, radius = 0;
    double alphamin = 0.0, alphamax = 0.0;
    int xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    double sktmin = 0.0, sktmax = 0.0;
    int restPointType = REST_POINT_NONE;
    double restPointSkt = 0.0;
    bool restPointVisible = false;
    ScaleTickStyle restPointTick;
    ScaleTickStyle bigTick;
    ScaleTickStyle mediumTick;
    ScaleTickStyle smallTick;
    ScaleLabelStyle label;
    int labelWidth = 0;
    int lineAlign = ALIGN_LEFT;
    int textPosX = ALIGN_LEFT;
    int textPosY = ALIGN_LEFT;
    int textCorrectionScheme = SCHEME_SPREAD_Y;
    ScaleReferencePoint points[kScaleReferencePoints];
};

class CScale
{
public:
    CScale();
    virtual ~CScale();
    CScale(const CScale&) = delete;
    CScale& operator=(const CScale&) = delete;

    void Clear();
    // A new layer with the next layer id, visible, its sortorder its id; appended.
    CScaleLayer* CreateLayer(const std::string& name);

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetOffsetX() const { return m_offsetX; }
    int GetOffsetY() const { return m_offsetY; }
    std::string GetLanguage() const { return m_language; }
    void SetSize(int width, int height);
    void SetOffset(int x, int y);
    void SetLanguage(const std::string& language) { m_language = language; }
    int GetSelectedLayerId() const { return m_selectedLayerId; }
    int GetSelectedObjectId() const { return m_selectedObjectId; }
    void SetSelection(int layerId, int objectId);
    CScaleObject* GetSelectedObject() const;
    CScaleObject* FindObject(int layerId, int objectId) const;
    CScaleLayer* FindLayer(const std::string& name) const;
    const std::vector<std::unique_ptr<CScaleLayer>>& Layers() const { return m_layers; }

    ScaleDynamicData& DynamicData(int block) { return block == 2 ? m_dynamicData2 : m_dynamicData1; }
    const ScaleDynamicData& DynamicData(int block) const { return block == 2 ? m_dynamicData2 : m_dynamicData1; }
    bool HasSecondBlock() const { return m_secondBlockPresent; }
    std::string GetParameterSet() const { return m_parameterSet; }
    void SetParameterSet(const std::string& parameterSet) { m_parameterSet = parameterSet; }

    bool FindVariable(const std::string& name, ScaleVariable* record) const;
    void PutVariable(const std::string& name, ScaleVariable record);
    const std::vector<ScaleVariable>& Variables() const { return m_variables; }
    // "?" for an empty or unknown name; "DATE", the flow mark names "Q<b>_<i>" and the
    // variables otherwise.
    virtual std::string GetVariableText(const std::string& name) const;
    std::string ResolveVariable(const std::string& name) const { return GetVariableText(name); }
    // False for an empty name or one without a variable.
    virtual bool SetVariable(const std::string& name, const std::string& value);
    // Every text object with a variable shows that variable's text.
    void UpdateVariableTexts();

    // Label numbers: decimals >= 0 with that many decimals in the separator of the
    // interface language, decimals < 0 in the shortest form with the separator of the
    // language ("german" ",", any other ".", none: the interface language's).
    static std::string FormatScaleNumber(double value, const std::string& language, int decimals,
                                         int* decimalCount = nullptr);

    // Generation of the flow graduation of both dynamic blocks into the layers "_DYNAMIC1_"
    // and "_DYNAMIC2_"; false (after the message box) when two reference points of a block
    // have the same flow.
    bool BuildDynamicLayers(bool fixOverlaps);
    bool AddMark(CScaleLayer* layer, ScaleDynamicData* block, int blockNumber, double skt, int length, int width,
                 int offset, const std::string& variable, const std::string& friendlyName, const std::string& text,
                 int sortOrder);
    // One tick at that SKT of the block's base; none outside sktmin..sktmax or on a base that
    // is neither horizontal nor vertical. The caller sets the pen width and rebuilds the region.
    std::unique_ptr<CScaleLine> CreateTickLine(double skt, int length, int offset, int blockNumber) const;
    bool AddSubdivisions(CScaleLayer* layer, ScaleDynamicData* block, int blockNumber);
    // The flow step all intervals of the block have in common, 0 when there is none.
    static double CommonFlowStep(const ScaleDynamicData& block);
    bool FindTextOverlaps(int blockIndex, bool fix);
    bool CheckTextOverlaps(int blockIndex) { return FindTextOverlaps(blockIndex, false); }
    bool FixTextOverlaps(int blockIndex) { return FindTextOverlaps(blockIndex, true); }
    void SeparateTexts(const ScaleDynamicData& block, CScaleText* a, CScaleText* b) const;
    // The device label widths are measured on; none: the screen.
    void SetTextMeasure(ITextMeasure* measure) { m_textMeasure = measure; }

    bool ReadXml(const TiXmlElement* element);
    bool WriteXml(TiXmlElement* element) const;
    bool LoadFile(const QString& path);
    // Written through a temporary file; false when the file could not be written.
    bool SaveFile(const QString& path) const;

private:
    bool ReadDynamicData(const TiXmlElement* element, ScaleDynamicData* data);
    bool SortReferencePoints(ScaleDynamicData* block);
    int MeasureLabelWidth(int blockNumber);
    double RestPointSkt(const ScaleDynamicData& block, int blockNumber);

    ITextMeasure* m_textMeasure = nullptr;

    int m_width = -1;
    int m_height = -1;
    int m_offsetX = 0;
    int m_offsetY = 0;
    std::string m_language = "german";
    std::uint16_t m_nextLayerId = 0;
    int m_selectedLayerId = -1;
    int m_selectedObjectId = -1;
    ScaleDynamicData m_dynamicData1;
    ScaleDynamicData m_dynamicData2;
    bool m_secondBlockPresent = false;
    std::vector<ScaleVariable> m_variables;
    std::string m_parameterSet;
    std::vector<std::unique_ptr<CScaleLayer>> m_layers;
};

// A number of a definition file read as the C runtime would under the interface language:
// its separator ("," under German, "." under English) ends the number part, the other one
// ends the number.
double ReadInterfaceNumber(const std::string& text);
