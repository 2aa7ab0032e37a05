/*
 * Helpers for the renderer panes: finding the list item that shows an alignment code, reading a
 * leading integer from an edit's text, and saving the program configuration with a log entry and a
 * warning when the write fails.
 */
#include "ScaleRendererSettings.h"

#include <algorithm>
#include <climits>

#include "CalibrationStringIds.h"
#include "MessageCaption.h"
#include "Notifier.h"
#include "NumberText.h"
#include "ProgramConfig.h"
#include "ResourceStrings.h"
#include "ScaleEditor.h"
#include "TextCodec.h"
#include "TraceLog.h"

int AlignChoiceIndex(const AlignChoice (&choices)[3], int code)
{
    // Item 0 is the fallback, so the search starts at 1. In the X choices code 4 gives 1, and an
    // unknown code such as 7 gives 0.
    for (int i = 1; i < 3; ++i)
        if (choices[i].code == code)
            return i;
    return 0;
}

int LeadingDecimal(const QString& text)
{
    const std::string bytes = ToCp1252(text);
    std::size_t start = 0;
    while (start < bytes.size() && (bytes[start] == ' ' || bytes[start] == '\t'))
        ++start;
    std::size_t end = start;
    if (end < bytes.size() && (bytes[end] == '-' || bytes[end] == '+'))
        ++end;
    const std::size_t digits = end;
    // Taking at most ten digits keeps stoll in range. For example "99999999999" reads ten nines,
    // which are then clamped to INT_MAX.
    while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9' && end - digits < 10)
        ++end;
    if (end == digits)
        return 0;
    const long long value = std::stoll(bytes.substr(start, end - start));
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

bool SaveRendererSettings()
{
    if (g_programConfig.Save())
        return true;
    const QString path = CProgramConfig::DefaultPath();
    OSR_ERROR("Save(%s) failed", ToCp1252(path).c_str());
    GetNotifier().MessageBox(LoadResString(IDS_SETTINGS_NOT_SAVED).arg(path), MessageCaption(IDS_PRODUCT, IDS_WARNING),
                             MB_OK | MB_ICONWARNING);
    return false;
}
