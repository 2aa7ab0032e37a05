#pragma once
// Draws a laser command text (strokes, arcs and text fields) as the marking system would
// mark it, so that a person can compare the laser output with the screen drawing. The
// marking field is centred on the image; "#" lines of the stand-in's file are skipped.

#include <QImage>
#include <string>

QImage DrawLaserCommandText(const std::string& commands, int fieldWidth = 17500, int fieldHeight = 17500,
                            double pixelsPerMillimetre = 8.0);
