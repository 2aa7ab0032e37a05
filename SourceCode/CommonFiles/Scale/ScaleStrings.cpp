#include "ScaleStrings.h"

#include "BuiltinStrings.h"

// Registers German built-in texts keyed by numeric string id, for warnings, flow values, scale
// divisions and two refusals of laser output. Id 261 uses a printf-style %d, while 60101 uses
// numbered placeholders for object, layer and text, in that order.
void RegisterScaleStrings()
{
    SetBuiltinStrings({
        {158, "Warnung"},
        {225, "OSTREL"},
        {260, "Ruhepunkt"},
        {261, "%d. Durchflusswert"},
        {298, "SKT"},
        {315,
         "Die Durchflusswerte und die entsprechenden SKT-Werte müssen stetig steigen.\nDa dies nicht der Fall ist, "
         "kann die Skale nicht berechnet werden."},
        // The laser marking system would read "*" and control characters as commands.
        {60101, "Das Objekt %1 der Ebene \"%2\" enthält im Text \"%3\" oder im Schriftnamen ein Zeichen, das das "
                "Lasersystem als Befehl lesen würde (\"*\" oder ein Steuerzeichen). Es wurde nichts gesendet."},
        {60102, "Der Parametersatz der Skala enthält ein Zeichen, das das Lasersystem als Befehl lesen würde "
                "(\"*\" oder ein Steuerzeichen). Es wurde nichts gesendet."},
    });
}
