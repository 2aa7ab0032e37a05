#pragma once
// V-number masks and the lists of masks that device families name.

#include <QString>

// Position by position: "?" accepts any character or none, "*" ends the comparison with a
// match, any other character must equal the V-number's character at that position. The
// V-number may be longer than the mask; an empty mask matches everything.
bool VNumberMaskMatches(const QString& mask, const QString& vNumber);

// Token n (from 0) of a list separated by ";" or "/". False when the list has fewer than
// n separators or the token is empty; an empty list has one empty token at index 0.
bool GetListToken(const QString& list, int n, QString& token);
