#include "ScaleStrings.h"

#include "BuiltinStrings.h"

void RegisterScaleStrings()
{
    SetBuiltinStrings({
        {158, "Warnung"},
        {225, "OSTREL"},
        {260, "Ruhepunkt"},
        {261, "%d. Durchflusswert"},
        {298, "SKT"},
        {315, "Die Durchflusswerte und die entsprechenden SKT-Werte müssen stetig steigen.\nDa dies nicht der Fall ist, "
              "kann die Skale nicht berechnet werden."},
    });
}
