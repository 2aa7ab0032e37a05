#pragma once
// Texts of language modules and dialog files are never printf formats: a module can be
// edited or replaced by anyone who can write the program folder. Their conversions ("%d",
// "%s", "%.2f") are places that take, in order, texts the program made. A text whose places
// are not those of the program's own text (one too many or too few, another kind, "%n",
// "%*d") is replaced by the program's own text.

#include <QString>
#include <QStringList>

// The conversions of a printf-style text in order, each as written after its "%" ("d",
// "s", ".2f", "n"); "%%" is none, and a "%" that starts no conversion is plain text.
QStringList TextConversions(const QString& text);
// text with each conversion replaced by the next argument and "%%" by "%" when its
// conversions are exactly those of builtin; otherwise builtin filled the same way.
QString FillModuleText(const QString& text, const QString& builtin, const QStringList& arguments);
// The text of a string id (LoadResString) filled against the id's built-in text.
QString LoadResFilled(unsigned id, const QStringList& arguments);
