#pragma once
// The in-memory order: the only store of order data. Pages fill their controls from it
// and write them back; the calculation writes its results into the current conversion.
// Each program holds one, g_orderDocument; plug-ins get a pointer to the host's.

#include <QDate>
#include <QString>
#include <vector>

#include "OrderRecords.h"

class CUserUnits;
class TiXmlDocument;
class TiXmlElement;

enum AccessLevels : int {
    ACCESS_NORMAL = 0,
    ACCESS_EXPERT = 1,
    ACCESS_ADMINISTRATOR = 2,
};

// A number of an order that no order file or production row takes back: where the order file
// holds it (its elements from the conversion, named by its name, and the attribute) and how
// it reads. Medium: a value of a medium that no medium can have once its standardised values
// are computed (ImpossibleMediumValue), such as -300 °C or a gas's factor Z of 0; Field then
// names the value's element, Text the value in its unit.
struct UnstorableNumber
{
    QString Field;
    QString Text;
    bool Medium = false;
};

// The text of the box that names the number: one no order can hold, nothing was stored,
// calculated or sent with it (loaded: the order read is not taken).
QString UnstorableNumberText(const UnstorableNumber& refused, bool loaded = false);

// The one rule for the numbers of an order in its files and production rows, for their
// readers and writers alike: finite ones only.
bool IsOrderNumber(double value);

class COrderDocument
{
public:
    COrderDocument() = default;
    virtual ~COrderDocument();
    COrderDocument(const COrderDocument&) = default;
    COrderDocument& operator=(const COrderDocument&) = default;

    // Empties header, device, conversions and revisions; the user only when clearUser is
    // set. The overrides and the user-unit link stay.
    void Reset(bool clearUser);
    // The File New document: one standard conversion, current 0; user and overrides stay.
    // The sub-position is the last digit of today's year.
    void New(const QDate& today = QDate::currentDate());

    // Appends a conversion (a copy of from, else an initialised one) and returns its index;
    // -1 when memory runs out (nothing changed). CurrentCalculation is not changed.
    int AddCalculation(const CalculationRecord* from = nullptr);
    // Zeroed; Concentration 100 and CompressibilityFactor 1 for both media.
    static void InitCalculationRecord(CalculationRecord& record);
    // Water and air as the standard media; a null record does nothing.
    static void SetStandardLiquidDefaults(CalculationRecord* record, int medium);
    static void SetStandardGasDefaults(CalculationRecord* record, int medium);
    // The standard medium (water or air) as those write it.
    static SubstanceData StandardSubstance(bool liquid);
    // Its flow as those write it: a volume flow with the mass unit "kg/h", which names no
    // unit a page could have chosen for it.
    static FlowData StandardFlow(bool liquid);

    // Appends a copy of from, else an entry for the user, now and the program's file
    // version; returns its index or -1 when memory runs out.
    int AddRevision(const RevisionEntry* from = nullptr);

    // The order file. SaveXml with addRevision appends a revision first (it stays in the
    // document also when the write fails); an order with a number the reader would refuse is
    // not written (CheckStorable's box, no revision added). LoadXml: false for a file that
    // cannot be read or holds a number the reader refuses (error box, document unchanged; a
    // medium no medium can be is named) or that is not an order file (no box; the document
    // is reset and may be partly filled; callers make a new one).
    bool SaveXml(const QString& path, bool addRevision);
    bool LoadXml(const QString& path);
    // Reads an order file's content as LoadXml does (the fuzz target).
    bool LoadXmlBuffer(const std::string& content);
    // The one check of an order's numbers: the first number the order file's reader would
    // refuse (or the production database's pressure drop, which the file does not hold), that
    // is one that is not finite or a medium no medium can be; Field empty when there is none.
    // Every writer of the order, every calculation and every reader asks it.
    UnstorableNumber FindUnstorableNumber() const;
    // True when every number can be stored; else false after an error box naming the first
    // that cannot (UnstorableNumberText).
    bool CheckStorable() const;
    static void WriteValueXml(TiXmlElement* element, const char* name, const PhysicalValue& value);
    static bool ReadValueXml(const TiXmlElement* element, PhysicalValue* value);

    // Standardises the media of every conversion anew from their values, units and states,
    // as the medium pages do. A loaded order gets its standardised values so: files written
    // before kept them to six decimals only (a gas density in kg/l to four digits), which would
    // calculate otherwise than the same order once its medium page was shown. The reference's
    // maximum flow is taken anew from the operating one (UpdateReferenceFlow).
    void ComputeNormValues();

    // Adds the user-defined units of all values of all conversions to UserUnits.
    void RegisterUserUnits();
    void RegisterUserUnit(const PhysicalValue& value, QuantityKind kind);

    int CalculationCount() const { return static_cast<int>(Calculations.size()); }
    int RevisionCount() const { return static_cast<int>(Revisions.size()); }
    // The conversion CurrentCalculation names, null when there is none.
    CalculationRecord* GetCurrentCalculation();
    const CalculationRecord* GetCurrentCalculation() const;

    OrderHeader Header;
    DeviceSelection Device;
    int CurrentCalculation = -1;
    std::vector<CalculationRecord> Calculations;
    // Kept by New and Reset; replaced only by loading an order and by the results page.
    SecurityOverrides Security;
    std::vector<RevisionEntry> Revisions;
    char UserName[64] = {};
    int AccessLevel = ACCESS_NORMAL; // AccessLevels
    // Not owned; start-up links it to g_userUnits.
    CUserUnits* UserUnits = nullptr;

private:
    bool ReadOrder(const TiXmlDocument& document);
};

extern COrderDocument g_orderDocument;
