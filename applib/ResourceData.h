#pragma once
// Data resources built into a program, as Qt resources named by type and id:
// ":/rcdata/<id>" for raw data and ":/bitmap/<id>" for ".bmp" files.

#include <QByteArray>
#include <QImage>
#include <optional>

std::optional<QByteArray> LoadResourceData(const char* type, unsigned id);
// A bitmap resource (a ".bmp" file or another image format); null when there is none.
QImage LoadBitmapResource(unsigned id);
