#pragma once
// The Device page: the identity of the connected transmitter, its meter configuration, its
// communication settings and its write protection.

#include "N6Page.h"

class CHartComboBox;
class CHartEdit;

namespace n6 {

class CPageDevice : public CN6Page
{
    Q_OBJECT
public:
    static constexpr int IDD = 1000;

    CPageDevice(CN6Transmitter* module, QWidget* parent);

    void BindPage() override;
    // The polling address and preambles are no device values: they show the host port's.
    void ReadDone() override;
    // The login that lowers the device's protection runs before the writes it permits; one that
    // raises it (or keeps it) runs after them.
    void PrepareWrite(std::vector<CHartCommand*>* queue) override;

private:
    CHartEdit* m_serialNumber;
    CHartEdit* m_typeCoding;
    CHartComboBox* m_manufacturer;
    CHartComboBox* m_meterType;
    CHartComboBox* m_indicatorType;
    CHartComboBox* m_meterSize;
    CHartComboBox* m_coneType;
    CHartComboBox* m_floatType;
    CHartComboBox* m_floatMaterial;
    CHartComboBox* m_hartDeviceType;
    CHartEdit* m_deviceId;
    CHartEdit* m_firmwareVersion;
    CHartEdit* m_softwareRevision;
    CHartEdit* m_preambles;
    CHartEdit* m_pollingAddress;
    CHartComboBox* m_writeProtect;
    CHartEdit* m_password;
    // The login's place in a write as the driver describes it.
    int m_loginPriority = 0;
};

} // namespace n6
