#pragma once
// Starting one entry of the external-programs list. Its command is split once into the
// program and its arguments (double quotes hold an argument with blanks together); "%1%"
// inside any argument stands for the temporary order file, which stays one argument even
// when its path holds blanks. The program is started without a shell.

#include <QString>
#include <QStringList>

struct ExternalProgram;

class CExternalProgramRun
{
public:
    static inline const QString kOrderFilePlaceholder = QStringLiteral("%1%");

    explicit CExternalProgramRun(const ExternalProgram& entry);

    // Whether the command names the temporary order file.
    bool NeedsOrderFile() const;
    void SetOrderFile(const QString& path) { m_orderFile = path; }

    // The program and its arguments with "%1%" replaced.
    QString Program() const;
    QStringList Arguments() const;
    // The entry's Path; empty: the program's current folder.
    QString WorkingFolder() const { return m_workingFolder; }

    // Starts the program without waiting for it; false when it could not be started.
    bool Start() const;

    // A new empty file "OSR_..." in the temporary folder, readable only by its owner; empty
    // when it cannot be made.
    static QString CreateTempOrderFile();

private:
    QStringList Expanded() const;

    QStringList m_words;
    QString m_workingFolder;
    QString m_orderFile;
};
