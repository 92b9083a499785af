// The edit dialog's two modes, what it shows of a record and what "Ok" and
// "Cancel" leave in it.
#include <EditDevicesDlg.h>

#include <qd/QdBase.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstring>

namespace {

__tagQdDeviceNetParam device(int vendor, int type)
{
    __tagQdDeviceNetParam r;
    // The record is cleared first because same() also compares the bytes that no line below sets.
    qd::zeroFill(r);
    r.vendor = static_cast<__enumQdVenderType>(vendor);
    r.deviceType = static_cast<__enumQdDeviceType>(type);
    qd::writeText(r.name, "Gate");
    qd::writeText(r.address, "10.0.0.3");
    qd::writeText(r.mac, "00:11:22:33:44:55");
    qd::writeText(r.firmwareVersion, "V1");
    qd::writeText(r.userName, "admin");
    qd::writeText(r.password, "secret");
    r.port = 6858;
    r.port2 = 554;
    r.channelCount = 4;
    return r;
}

// Compares every byte, including what follows the end of each text. A field rewritten with the
// same text but other bytes behind it would count as changed.
bool same(const __tagQdDeviceNetParam& a, const __tagQdDeviceNetParam& b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

} // namespace

TEST(EditDevicesDlg, TheFullFormEditsNamePortAndCredentialsOnly)
{
    // The channel count can be edited for the two fisheye types, but a recorder's is fixed.
    const struct {
        const char* name;
        int type;
        bool channelsEditable;
    } devices[] = {{"recorder", QD_DEVICE_TYPE_NVR, false},
                   {"fisheye", QD_DEVICE_TYPE_FISHEYE, true},
                   {"P2P fisheye", QD_DEVICE_TYPE_P2P_FISHEYE, true}};
    for (const auto& d : devices) {
        SCOPED_TRACE(d.name);
        EditDevicesDlg dialog;
        dialog.setDlgMode(EditDevicesDlg::FullForm);
        dialog.setData(device(QD_VENDER_QUENDRA, d.type));
        EXPECT_TRUE(dialog.nameEdit()->isEnabled());
        EXPECT_TRUE(dialog.portEdit()->isEnabled());
        EXPECT_FALSE(dialog.addressEdit()->isEnabled());
        EXPECT_FALSE(dialog.protocolBox()->isEnabled());
        EXPECT_EQ(d.channelsEditable, dialog.channelEdit()->isEnabled());
        EXPECT_EQ("Gate", dialog.nameEdit()->text());
        EXPECT_EQ("6858", dialog.portEdit()->text());
        EXPECT_EQ("4", dialog.channelEdit()->text());
        EXPECT_EQ(QLineEdit::Password, dialog.passwordEdit()->echoMode());
        // None of the nine entries is "Auto"; AProtocolWithoutAnEntryIsKept relies on that.
        EXPECT_EQ(9, dialog.protocolBox()->count());
    }
}

TEST(EditDevicesDlg, OkStoresTheFormAndCancelLeavesTheRecord)
{
    const __tagQdDeviceNetParam given = device(QD_VENDER_QUENDRA, QD_DEVICE_TYPE_NVR);
    {
        EditDevicesDlg dialog;
        dialog.setDlgMode(EditDevicesDlg::FullForm);
        dialog.setData(given);
        // click() runs the button's handler before it returns, so the result and the record can be
        // read at once, and the dialog need not be on screen.
        dialog.okButton()->click();
        EXPECT_EQ(QDialog::Accepted, dialog.result());
        EXPECT_TRUE(same(given, dialog.data())) << "nothing changed, nothing moves";
    }
    {
        EditDevicesDlg dialog;
        dialog.setDlgMode(EditDevicesDlg::FullForm);
        dialog.setData(given);
        dialog.nameEdit()->setText("  Back door ");
        dialog.portEdit()->setText("");
        // The password is longer than its field: 63 of the 80 characters are kept. The name loses
        // its outer blanks, and the emptied port is stored as 0.
        dialog.passwordEdit()->setText(QString(80, QLatin1Char('p')));
        dialog.okButton()->click();
        EXPECT_EQ("Back door", qd::readText(dialog.data().name));
        EXPECT_EQ(0, dialog.data().port);
        EXPECT_EQ(std::string(63, 'p'), qd::readText(dialog.data().password));
        // The second port and the firmware version were not edited, so they must come back from
        // the given record.
        EXPECT_EQ(554, dialog.data().port2);
        EXPECT_EQ("V1", qd::readText(dialog.data().firmwareVersion));
    }
    {
        EditDevicesDlg dialog;
        dialog.setDlgMode(EditDevicesDlg::FullForm);
        dialog.setData(given);
        dialog.nameEdit()->setText("Changed");
        // Typed text stays in the inputs until "Ok" stores it, so "Cancel" has nothing to undo in
        // the record.
        dialog.cancelButton()->click();
        EXPECT_EQ(QDialog::Rejected, dialog.result());
        EXPECT_TRUE(same(given, dialog.data()));
    }
}

TEST(EditDevicesDlg, AProtocolWithoutAnEntryIsKept)
{
    // Auto, and an ONVIF recorder: the list has no entry for either.
    for (const auto& protocol : {std::make_pair(0, 0), std::make_pair(14, 102)}) {
        EditDevicesDlg dialog;
        dialog.setDlgMode(EditDevicesDlg::FullForm);
        dialog.setData(device(protocol.first, protocol.second));
        // With no matching entry nothing is selected, and "Ok" must then leave vendor and type
        // alone. Falling back to the first entry would silently change the device's protocol.
        EXPECT_EQ(-1, dialog.protocolBox()->currentIndex());
        dialog.okButton()->click();
        EXPECT_EQ(protocol.first, dialog.data().vendor);
        EXPECT_EQ(protocol.second, dialog.data().deviceType);
    }
}

TEST(EditDevicesDlg, TheCredentialsModeShowsAndStoresOnlyTheCredentials)
{
    EditDevicesDlg dialog;
    // The mode is set before the data because it decides which inputs setData fills.
    dialog.setDlgMode(EditDevicesDlg::CredentialsOnly);
    dialog.setData(device(QD_VENDER_QUENDRA, QD_DEVICE_TYPE_IPC));
    for (QWidget* hidden : std::initializer_list<QWidget*>{dialog.nameEdit(), dialog.addressEdit(), dialog.portEdit(),
                                                            dialog.protocolBox(), dialog.channelEdit()})
        EXPECT_TRUE(hidden->isHidden());
    EXPECT_EQ("", dialog.nameEdit()->text()) << "hidden fields are not filled";
    EXPECT_EQ("admin", dialog.userEdit()->text());
    dialog.userEdit()->setText("other");
    dialog.okButton()->click();
    EXPECT_EQ("other", qd::readText(dialog.data().userName));
    // The name input is hidden and empty here, and so is the port's. Storing them as the full form
    // does would blank the name and set the port to 0, so in this mode "Ok" may write only the
    // credentials.
    EXPECT_EQ("Gate", qd::readText(dialog.data().name));
    EXPECT_EQ(6858, dialog.data().port);
}
