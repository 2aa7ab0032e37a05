/*
 * Maps scale coordinates to output coordinates. X adds the origin and offset before zooming; Y
 * zooms the offset coordinate and then adds the unzoomed origin. TruncToInt clamps each result.
 */
#include "ScaleRenderer.h"

#include <cmath>

#include "ScaleRegion.h"

int CScaleRenderer::MapX(int x) const
{
    return TruncToInt((static_cast<double>(x) + m_originX + m_offsetX) * m_zoom);
}

int CScaleRenderer::MapY(int y) const
{
    return TruncToInt(std::trunc((static_cast<double>(y) + m_offsetY) * m_zoom) + m_originY);
}

void CScaleRenderer::SetScaleSize(int width, int height)
{
    m_scaleWidth = width;
    m_scaleHeight = height;
}

void CScaleRenderer::SetPageOrigin(int x, int y)
{
    m_originX = x;
    m_originY = y;
}

void CScaleRenderer::SetOffset(int x, int y)
{
    m_offsetX = x;
    m_offsetY = y;
}
