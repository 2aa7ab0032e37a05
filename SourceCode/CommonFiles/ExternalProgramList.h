#pragma once
// The user's list of external programs ("ExternalPrograms.xml" in the program folder),
// offered in the calibration program's menu. "%1%" in a command stands for a temporary
// order file.

#include <QString>
#include <vector>

// A plain record, copied by value; texts are Windows-1252 bytes (FixedText.h).
struct ExternalProgram
{
    char Name[32] = {}; // menu text
    char Command[1024] = {};
    char Path[1024] = {}; // working folder; empty: the program's current folder
    int Flags = 0;        // stored and edited only
};

class CExternalProgramList
{
public:
    CExternalProgramList() = default;
    virtual ~CExternalProgramList();

    void RemoveAll();
    // Appends a copy and returns its index; -1 (nothing appended) when Name or Command is empty.
    int Add(const ExternalProgram& entry);
    int Add(const QString& name, const QString& command, const QString& path, int flags);
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    // All zero outside 0..count-1.
    ExternalProgram GetAt(int index) const;

    // Empty path: the program folder's "ExternalPrograms.xml". Load shows the format error
    // box for a missing or broken file (list unchanged) and refuses a wrong root or version
    // (list empty). Save reports a failed write.
    bool Load(const QString& path = QString());
    bool Save(const QString& path = QString()) const;
    static QString DefaultPath();

private:
    std::vector<ExternalProgram> m_entries;
};

extern CExternalProgramList g_externalPrograms;
