#pragma once
// Sends a scale to the laser marking system: the printable layers become a command text of
// positions, strokes, arcs and text fields in millimetres, handed to the marking system's
// automation object ("Foba.Document").

#include <QString>
#include <memory>
#include <string>

#include "ScaleObject.h"
#include "ScaleRenderer.h"

class IDispatchObject;

// The parameter set last sent successfully; it outlives the renderers.
extern std::string g_lastLaserParameterSet;

class CScaleRendererFoba : public CScaleRenderer
{
public:
    static constexpr const char* kProgId = "Foba.Document";

    CScaleRendererFoba();
    ~CScaleRendererFoba() override;

    // Connects to the marking system; false when it cannot be created.
    bool Init() override;
    bool IsInitialized() const { return m_initialized; }
    bool Exit() override;

    // Builds the command text; false without a scale or when a text, font name or parameter
    // set holds a character that would end its item (LastError names the object).
    bool Render(const CScale* scale) override;
    // Render, then the text to the marking system and its output triggered.
    bool Output(const CScale* scale) override;
    bool RenderObject(const CScaleObject* object) override;

    const std::string& GetCommandText() const { return m_commandText; }
    // Why the last Render or Output failed, for the user.
    const QString& LastError() const { return m_lastError; }

    void SetAlign(int xAlign, int yAlign);
    void SetFieldSize(int xSize, int ySize);
    // One line as parallel strokes 8 units apart that cover its width.
    void AddStrokes(int x1, int y1, int x2, int y2, int width, COLORREF color);

private:
    bool PassCommandText();
    bool TriggerOutput();
    void Append(const char* format, ...) __attribute__((format(printf, 2, 3)));

    std::string m_commandText;
    std::unique_ptr<IDispatchObject> m_document;
    bool m_initialized = false;
    int m_xAlign = ALIGN_LEFT;
    int m_yAlign = ALIGN_BOTTOM;
    int m_xSize = 17500;
    int m_ySize = 17500;
    std::string m_pendingParameterSet;
    QString m_lastError;
};
