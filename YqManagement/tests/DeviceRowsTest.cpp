// The manual add dialog's rows and tables: what each row state shows, the
// inputs' validators and limits, the channel count rule, reading and
// filling a row's record, how a table grows, and a configured device met
// without a probe.
#include <DeviceTable.h>
#include <TemplateWidget.h>

#include "ClientContent.h"
#include "ClientWorld.h"

#include <ClientParams.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QValidator>

#include <gtest/gtest.h>

namespace {

// The rows are never put on screen, so isVisible would be false for every child widget. isHidden
// tells only whether the widget itself was hidden.
bool shown(const QWidget* w)
{
    return !w->isHidden();
}

// Judges a text as if it were typed. setText does not consult the validator, so the check is made
// by hand: first the length limit, then the validator, where an Intermediate answer counts as
// refused. An input without a validator takes any text that fits.
bool accepts(QLineEdit* edit, const QString& text)
{
    if (text.size() > edit->maxLength())
        return false;
    if (edit->validator() == nullptr)
        return true;
    // validate takes its text and position by reference and may change them, so it gets a copy.
    QString copy = text;
    int pos = 0;
    return edit->validator()->validate(copy, pos) == QValidator::Acceptable;
}

// Vendor 13 is QD_VENDER_QUENDRA. The second port 554 has no input in a row, which lets a test see
// whether such a field survives being read back.
__tagQdDeviceNetParam record(int vendor, int type, const char* address, const char* mac)
{
    __tagQdDeviceNetParam r;
    qd::zeroFill(r);
    r.vendor = static_cast<__enumQdVenderType>(vendor);
    r.deviceType = static_cast<__enumQdDeviceType>(type);
    qd::writeText(r.address, address);
    qd::writeText(r.mac, mac);
    qd::writeText(r.userName, "admin");
    qd::writeText(r.password, "pw");
    r.port = 6858;
    r.port2 = 554;
    r.channelCount = 8;
    return r;
}

} // namespace

// boxOn stands for the check box being both enabled and checked, as the two go together in every
// state.
TEST(DeviceRows, EachStateShowsItsInputsStatusAndButtons)
{
    const struct {
        int state;
        bool boxOn;
        bool inputsOn;
        const char* status; // null: hidden
        const char* colour;
        bool progress;
        bool tryAgain;
    } states[] = {
        {0, false, true, nullptr, nullptr, false, false},
        {1, false, false, nullptr, nullptr, true, false},
        {2, true, false, "Connect ok", "green", false, false},
        {3, false, true, "Connect failed", "red", false, true},
        {4, false, true, "Aready added", "yellow", false, false},
    };
    // One row passes through all five states in turn, so each state must also undo what the one
    // before it showed. After state 3, for example, state 4 has to hide the try button again.
    for (int type : {TemplateWidget::Hardware, TemplateWidget::P2P}) {
        TemplateWidget row(type, 0);
        for (const auto& s : states) {
            SCOPED_TRACE(std::to_string(type) + "/" + std::to_string(s.state));
            row.setTemplateState(s.state);
            EXPECT_TRUE(shown(row.checkBox()));
            EXPECT_EQ(s.boxOn, row.checkBox()->isEnabled());
            EXPECT_EQ(s.boxOn, row.checkBox()->isChecked());
            // The list type is spelled out because line edits and a combo box have no common
            // pointer type that a plain braced list could deduce.
            for (QWidget* input : std::initializer_list<QWidget*>{row.keyEdit(), row.userEdit(), row.passwordEdit(),
                                                                   row.protocolBox()})
                EXPECT_EQ(s.inputsOn, input->isEnabled());
            EXPECT_EQ(type == TemplateWidget::Hardware, shown(row.portEdit()));
            EXPECT_EQ(s.status != nullptr, shown(row.statusLabel()));
            // A state without a status has a null text and colour, so both are compared only when
            // the label is shown.
            if (s.status != nullptr) {
                EXPECT_EQ(s.status, row.statusLabel()->text());
                EXPECT_EQ(QStringLiteral("QLabel{color:%1;}").arg(s.colour), row.statusLabel()->styleSheet());
            }
            EXPECT_EQ(s.progress, shown(row.progressBar()));
            if (s.progress) {
                EXPECT_EQ(20, row.progressBar()->maximum());
                // The bar's exact value is left open. It only has to be near the start, at most 4
                // of 20.
                EXPECT_LE(row.progressBar()->value(), 4);
                EXPECT_EQ("Connecting...", row.progressBar()->format());
            }
            EXPECT_EQ(s.tryAgain, shown(row.tryButton()));
            EXPECT_EQ(s.tryAgain, row.tryButton()->isEnabled());
        }
    }
}

TEST(DeviceRows, InputsTakeOnlyWhatCanLeadToAValidValue)
{
    TemplateWidget hardware(TemplateWidget::Hardware, 0);
    TemplateWidget p2p(TemplateWidget::P2P, 0);
    // A fresh hardware row starts with these values before any record is set.
    EXPECT_EQ("80", hardware.portEdit()->text());
    EXPECT_EQ("1", hardware.channelEdit()->text());
    // The cases sit on both sides of each limit: 255 and 256 for an address part and for the
    // channel count, 65535 and 65536 for the port, 21 and 22 characters for the user name. A
    // leading zero in an address is refused, while a P2P key takes letters, a dash and a blank.
    const struct {
        QLineEdit* edit;
        QString text;
        bool taken;
    } cases[] = {
        {hardware.keyEdit(), "192.168.1.10", true},
        {hardware.keyEdit(), "255.255.255.255", true},
        {hardware.keyEdit(), "256.1.1.1", false},
        {hardware.keyEdit(), "01.2.3.4", false},
        {hardware.keyEdit(), "host.example", false},
        {p2p.keyEdit(), "Serial-0042 x", true},
        {hardware.portEdit(), "1", true},
        {hardware.portEdit(), "65535", true},
        {hardware.portEdit(), "65536", false},
        {hardware.portEdit(), "0", false},
        {hardware.channelEdit(), "255", true},
        {hardware.channelEdit(), "256", false},
        {hardware.userEdit(), QString(21, QLatin1Char('u')), true},
        {hardware.userEdit(), QString(22, QLatin1Char('u')), false},
        {hardware.passwordEdit(), QString(22, QLatin1Char('p')), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.taken, accepts(c.edit, c.text)) << c.text.toStdString();
    EXPECT_EQ(QLineEdit::Password, hardware.passwordEdit()->echoMode());

    QStringList hardwareProtocols;
    for (int i = 0; i < hardware.protocolBox()->count(); ++i)
        hardwareProtocols << hardware.protocolBox()->itemText(i);
    // The order matters as well as the names: ARowReadsAndFillsItsRecord selects "Auto" as index
    // 0. The P2P list below has no such entry.
    EXPECT_EQ((QStringList{"Auto", "Onvif,IPC", "Quendra,IPC", "Quendra,XVR", "Quendra,NVR", "Quendra,DVR",
                           "Quendra,Fisheye"}),
              hardwareProtocols);
    QStringList p2pProtocols;
    for (int i = 0; i < p2p.protocolBox()->count(); ++i)
        p2pProtocols << p2p.protocolBox()->itemText(i);
    EXPECT_EQ((QStringList{"P2P IPC", "P2P NVR/XVR", "P2P Fisheye"}), p2pProtocols);
}

TEST(DeviceRows, TheChannelCountFollowsTheProtocol)
{
    TemplateWidget row(TemplateWidget::Hardware, 0);
    TemplateWidget p2p(TemplateWidget::P2P, 0);
    const struct {
        TemplateWidget* row;
        const char* protocol;
        bool editable;
        const char* text;
    } cases[] = {
        {&row, "Quendra,NVR", true, "7"},  {&row, "Onvif,IPC", false, "1"},   {&row, "Auto", true, "7"},
        {&row, "Quendra,IPC", false, "1"}, {&row, "Quendra,DVR", true, "7"},  {&p2p, "P2P IPC", false, "1"},
        {&p2p, "P2P NVR/XVR", true, "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.protocol);
        // From a recorder's count of 7: a camera's becomes 1, a recorder's
        // and Auto's stay.
        QComboBox* box = c.row->protocolBox();
        // The recorder is chosen first because a camera case before it leaves the input disabled
        // and at 1. For "Onvif,IPC" the row goes to "Quendra,NVR", takes 7, and then falls to 1
        // when the camera is chosen.
        box->setCurrentIndex(box->findText(c.row == &row ? "Quendra,NVR" : "P2P NVR/XVR"));
        ASSERT_TRUE(c.row->channelEdit()->isEnabled());
        c.row->channelEdit()->setText("7");
        c.row->protocolBox()->setCurrentIndex(c.row->protocolBox()->findText(c.protocol));
        EXPECT_EQ(c.editable, c.row->channelEdit()->isEnabled());
        EXPECT_EQ(c.text, c.row->channelEdit()->text());
    }
    // A row whose protocol cannot be changed cannot change its count.
    row.setTemplateState(TemplateWidget::ConnectOk);
    // This protocol leaves the count editable in the cases above, so here only the row's state can
    // keep the input off.
    row.enableChnInput("Quendra,NVR");
    EXPECT_FALSE(row.channelEdit()->isEnabled());
}

// setData keeps the whole record and fills the inputs from it. data() then lays the inputs' values
// over that record, which is how fields without an input come through unchanged.
TEST(DeviceRows, ARowReadsAndFillsItsRecord)
{
    // Hardware: the key is the address; texts are trimmed; a field the row
    // does not show keeps its value.
    TemplateWidget hardware(TemplateWidget::Hardware, 0);
    hardware.setData(record(13, 102, "10.1.2.3", "aa:bb"));
    EXPECT_EQ("10.1.2.3", hardware.keyEdit()->text());
    EXPECT_EQ("6858", hardware.portEdit()->text());
    EXPECT_EQ("Quendra,NVR", hardware.protocolBox()->currentText());
    EXPECT_EQ("8", hardware.channelEdit()->text());
    hardware.userEdit()->setText("  operator ");
    hardware.portEdit()->setText("");
    __tagQdDeviceNetParam read = hardware.data();
    EXPECT_EQ("10.1.2.3", qd::readText(read.address));
    EXPECT_EQ("operator", qd::readText(read.userName));
    // The emptied input wins over the 6858 that setData stored, so an empty port does not fall
    // back to the earlier value.
    EXPECT_EQ(0, read.port) << "an empty port reads as 0";
    EXPECT_EQ(554, read.port2);
    EXPECT_EQ("aa:bb", qd::readText(read.mac));
    EXPECT_EQ(QD_DEVICE_TYPE_NVR, read.deviceType);
    // Index 0 is "Auto", which overwrites the stored recorder's vendor and type with zeros.
    hardware.protocolBox()->setCurrentIndex(0);
    read = hardware.data();
    EXPECT_EQ(0, read.vendor) << "Auto";
    EXPECT_EQ(0, read.deviceType);

    // A protocol the row does not offer (an "Auto" probe that found a P2P
    // camera) is shown as none and kept.
    hardware.setData(record(13, QD_DEVICE_TYPE_P2P_IPC, "10.1.2.4", ""));
    // An index of -1 must not be read as "Auto": data() then leaves the stored vendor and type
    // alone. Writing zeros instead would lose the protocol a probe had found.
    EXPECT_EQ(-1, hardware.protocolBox()->currentIndex());
    read = hardware.data();
    EXPECT_EQ(QD_VENDER_QUENDRA, read.vendor);
    EXPECT_EQ(QD_DEVICE_TYPE_P2P_IPC, read.deviceType);

    // P2P: the serial number is the MAC text and the address the cloud's
    // web host; a key of blanks is empty.
    TemplateWidget p2p(TemplateWidget::P2P, 0);
    p2p.setData(record(13, QD_DEVICE_TYPE_P2P_NVR, "ignored", "SN-77"));
    EXPECT_EQ("SN-77", p2p.keyEdit()->text());
    EXPECT_EQ("P2P NVR/XVR", p2p.protocolBox()->currentText());
    read = p2p.data();
    EXPECT_EQ("SN-77", qd::readText(read.mac));
    // The record's own address, "ignored", is replaced when the row is read, since a P2P row shows
    // only the serial number.
    EXPECT_EQ(ClientParams::kDefaultP2pWebHost, qd::readText(read.address));
    EXPECT_EQ(QD_DEVICE_TYPE_P2P_NVR, read.deviceType);
    EXPECT_EQ(QD_VENDER_QUENDRA, read.vendor);
    p2p.keyEdit()->setText("   ");
    // The blanks are trimmed before the check, so three of them count as no key at all.
    EXPECT_FALSE(p2p.isDataValid());
    // A serial longer than its field is cut to it.
    p2p.keyEdit()->setText(QString(40, QLatin1Char('S')));
    EXPECT_EQ(std::string(23, 'S'), qd::readText(p2p.data().mac));
}

TEST(DeviceRows, ATableGrowsWhenTheOperatorPressesIntoItsLastRow)
{
    DeviceTable table(DeviceTable::Hardware);
    ASSERT_EQ(1u, table.rows().size());
    // The table starts with one empty row, which is also its last, so this click adds a second.
    // Row 0 is then no longer the last, and the next click on it changes nothing.
    QTest::mouseClick(table.rows()[0]->keyEdit(), Qt::LeftButton);
    ASSERT_EQ(2u, table.rows().size());
    QTest::mouseClick(table.rows()[0]->keyEdit(), Qt::LeftButton);
    EXPECT_EQ(2u, table.rows().size()) << "only the last row grows the table";
    // Row 1 is the last row now and a click there would add a third. Focus and typing reach the
    // same input without a mouse press, and the table stays at two rows.
    table.rows()[1]->keyEdit()->setFocus();
    QTest::keyClicks(table.rows()[1]->keyEdit(), "10.0.0.7");
    EXPECT_EQ(2u, table.rows().size()) << "the keyboard adds no row";

    // Pre-filling: the first record takes the only empty row, later ones
    // append.
    DeviceTable filled(DeviceTable::Hardware);
    filled.addNewRow(record(13, 201, "10.0.0.20", ""));
    filled.addNewRow(record(13, 201, "10.0.0.21", ""));
    // Two records give two rows and not three, because the first one filled the row the table
    // started with.
    ASSERT_EQ(2u, filled.rows().size());
    EXPECT_EQ("10.0.0.20", filled.rows()[0]->keyEdit()->text());
    EXPECT_EQ("10.0.0.21", filled.rows()[1]->keyEdit()->text());
    EXPECT_EQ(2, filled.getTotalDeviceCount());

    DeviceTable p2p(DeviceTable::P2P);
    // Heading 0 belongs to the key, which is a serial number in a P2P table, and heading 1 to the
    // port.
    EXPECT_EQ("Series Num", p2p.headings()[0]->text());
    EXPECT_TRUE(p2p.headings()[1]->isHidden()) << "no port heading";
}

TEST(DeviceRows, AConfiguredDeviceIsAlreadyAddedWithoutAProbe)
{
    // 10.0.0.1, port 6858, is configured.
    yqtest::TestClient client(yqtest::deviceContent(1, 1));
    DeviceTable table(DeviceTable::Hardware);
    table.addNewRow(record(13, 201, "10.0.0.1", ""));
    // Address and port are compared with the client's configured devices, so the answer is known
    // before any check has started.
    EXPECT_FALSE(table.hasNew());
    // A single row fits into the first turn, which runs inside this call. Its state can be read
    // right after it without running the event loop.
    table.startChecking();
    TemplateWidget* row = table.rows()[0];
    EXPECT_EQ(TemplateWidget::AlreadyAdded, row->state());
    EXPECT_FALSE(row->hasThread());
    EXPECT_TRUE(table.isAllFinished());
    EXPECT_EQ(1, table.getTotalDeviceCount()) << "it counts among the devices";
    // An added device cannot be picked again: its box is off and unchecked, so it is in the total
    // but not among the checked ones.
    EXPECT_EQ(0, table.getCheckedDeviceCount());
    EXPECT_FALSE(row->checkBox()->isEnabled());

    // Another port is another device: a new one.
    row->portEdit()->setText("6859");
    // hasNew reads the inputs as they stand, so the changed port counts without another
    // startChecking.
    EXPECT_TRUE(table.hasNew());
}

TEST(DeviceRows, ALongTableIsCheckedSomeRowsAtATurnOfTheEventLoop)
{
    yqtest::TestClient client(yqtest::deviceContent(1, 1));
    DeviceTable table(DeviceTable::Hardware);
    // Two full turns and a remainder of three rows, so the pass needs a third turn that is not
    // full.
    const int rows = DeviceTable::kRowsPerTurn * 2 + 3;
    // All rows name the same configured device, so each ends as AlreadyAdded without a probe and
    // the test depends on the turns alone. The first record fills the empty starting row, which
    // makes the number of rows exactly this count.
    for (int i = 0; i < rows; ++i)
        table.addNewRow(record(13, 201, "10.0.0.1", ""));
    table.startChecking();
    // These two rows lie on either side of the first turn's end. That turn runs inside
    // startChecking, and the row after it is untouched until the event loop runs.
    EXPECT_EQ(TemplateWidget::AlreadyAdded, table.rows()[DeviceTable::kRowsPerTurn - 1]->state());
    EXPECT_EQ(TemplateWidget::Editable, table.rows()[DeviceTable::kRowsPerTurn]->state());
    EXPECT_FALSE(table.isAllFinished()) << "rows still wait for their turn";
    table.startChecking(); // a second press while the pass runs starts none
    // The remaining turns come from the event loop, which has to run while the test waits.
    ASSERT_TRUE(yq_test::waitFor([&] { return table.isAllFinished(); }));
    for (TemplateWidget* row : table.rows())
        EXPECT_EQ(TemplateWidget::AlreadyAdded, row->state());
}
