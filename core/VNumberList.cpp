/*
 * Matches V-numbers against masks and picks single tokens out of mask lists separated by ";" or
 * "/".
 */
#include "VNumberList.h"

bool VNumberMaskMatches(const QString& mask, const QString& vNumber)
{
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar m = mask[i];
        if (m == u'*')
            return true;
        // A "?" is skipped even past the V-number's end, so mask "12?" matches "12".
        if (m == u'?')
            continue;
        if (i >= vNumber.size() || vNumber[i] != m)
            return false;
    }
    return true;
}

bool GetListToken(const QString& list, int n, QString& token)
{
    if (list.isEmpty()) {
        token.clear();
        return n == 0;
    }
    qsizetype start = 0;
    // Each pass skips to the next separator: for list "A;B" and n 2, the second pass runs out of
    // text and fails.
    for (int separators = 0; separators < n; ++separators) {
        qsizetype i = start;
        while (i < list.size() && list[i] != u';' && list[i] != u'/')
            ++i;
        if (i >= list.size())
            return false;
        start = i + 1;
    }
    qsizetype end = start;
    while (end < list.size() && list[end] != u';' && list[end] != u'/')
        ++end;
    if (end == start)
        return false;
    token = list.mid(start, end - start);
    return true;
}
