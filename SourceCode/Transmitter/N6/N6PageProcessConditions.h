#pragma once
// The Process conditions page: the plant identification kept in the transmitter, the
// process values of the measured fluid with their units, and the device's flow
// configuration shown read-only.

#include "N6Page.h"

class CHartComboBox;
class CHartEdit;

namespace n6 {

class CPageProcessConditions : public CN6Page
{
    Q_OBJECT
public:
    static constexpr int IDD = 1006;

    CPageProcessConditions(CN6Transmitter* module, QWidget* parent);

    void BindPage() override;

protected:
    // The process values of command 152 that no medium can have (ImpossibleProcessValue).
    std::pair<QString, QString> RefusedField(CHartCommand& record) const override;

private:
    CHartEdit* m_tag;
    CHartEdit* m_date;
    CHartEdit* m_descriptor;
    CHartEdit* m_message;
    CHartEdit* m_fluid;
    CHartComboBox* m_aggregate;
    CHartComboBox* m_referenceAggregate;
    CHartEdit* m_temperature;
    CHartComboBox* m_temperatureUnit;
    CHartEdit* m_pressure;
    CHartComboBox* m_pressureUnit;
    CHartComboBox* m_pressureReference;
    CHartEdit* m_density;
    CHartComboBox* m_densityUnit;
    CHartComboBox* m_densityReference;
    CHartEdit* m_viscosity;
    CHartComboBox* m_viscosityUnit;
    CHartEdit* m_compressibility;
    CHartComboBox* m_flowType;
    CHartComboBox* m_flowReference;
};

} // namespace n6
