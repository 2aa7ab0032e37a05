/*
 * Joins a program name and a message kind with ": "; the id overload loads both strings first.
 */
#include "MessageCaption.h"

#include "ResourceStrings.h"

QString MessageCaption(const QString& program, const QString& kind)
{
    return program + QStringLiteral(": ") + kind;
}

QString MessageCaption(unsigned programId, unsigned kindId)
{
    return MessageCaption(LoadResString(programId), LoadResString(kindId));
}
