// The access tables' model and check-box delegate on their own: what each
// mode shows, what setData stores and signals, the flags, the rows' grant
// limits, and which mouse and key events reach a check through a real view;
// and who may see, edit, delete, create and give what.
#include <ModelCheck.h>
#include <QCheckBoxDelegate.h>
#include <QUserAccessModel.h>
#include <UserAccessTables.h>
#include <UserRightsPolicy.h>

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A header's position is the model's column number, which the tests use directly: 0 is the
// camera's access and name, 2 PTZ, 6 the alarm.
const QStringList kCameraHeaders = {"Camera", "Live", "PTZ", "Manual\nRecording", "Playback", "AVI\nExport",
                                    "Subscribe\nAlarm"};

// Sets the name alone and leaves the checks at their defaults, which are all on; the tests below
// count on that. The new row is handed over at once, to insertRow() or to a unique_ptr for
// appendRows().
MyModelItemInfo* cameraRow(const QString& name)
{
    auto* row = new MyModelItemInfo;
    row->cameraName = name;
    return row;
}

// One model of each mode: the second constructor argument is true for the camera table and false
// for the global rights. The owner is declared first so that it is destroyed last. The models then
// leave their parent before it goes; the other way round, the parent would delete members that
// were never allocated on their own.
struct Models {
    Models()
    {
        cameras.insertRow(0, cameraRow("Gate_1"));
        cameras.insertRow(1, cameraRow("Gate_2"));
        for (int row = 0; row < UserAccessTables::GlobalRowCount; ++row)
            rights.insertRow(row, UserAccessTables::globalRow("CUserAdd", row, true, true));
    }
    QObject owner;
    QUserAccessModel cameras{kCameraHeaders, true, &owner};
    QUserAccessModel rights{{"User Access"}, false, &owner};
};

} // namespace

TEST(UserAccessModel, ShowsTextsAndChecksOfItsModeAndNothingElse)
{
    Models m;
    // Attached before anything is read or changed, so that the failure count at the end covers the
    // whole test.
    yq_test::ModelCheck check(&m.cameras);
    yq_test::ModelCheck rightsCheck(&m.rights);
    // Written straight into the rows, past setData() and its signals, as this test is about
    // reading.
    m.cameras.m_rows[1]->ptz = false;
    m.rights.m_rows[2]->rightChecked = false;

    EXPECT_EQ(7, m.cameras.columnCount());
    EXPECT_EQ(1, m.rights.columnCount());
    EXPECT_EQ("Gate_2", m.cameras.index(1, 0).data().toString());
    EXPECT_EQ(Qt::Checked, m.cameras.index(1, 1).data(Qt::CheckStateRole).toInt());
    EXPECT_EQ(Qt::Unchecked, m.cameras.index(1, 2).data(Qt::CheckStateRole).toInt());
    EXPECT_FALSE(m.cameras.index(1, 1).data(Qt::DisplayRole).isValid()) << "text only in column 0";
    EXPECT_FALSE(m.cameras.index(0, 0).data(Qt::ToolTipRole).isValid());
    EXPECT_EQ("Edit Views", m.rights.index(2, 0).data().toString());
    EXPECT_EQ(Qt::Unchecked, m.rights.index(2, 0).data(Qt::CheckStateRole).toInt());
    // There are two rows, so index(5, 0) is invalid and has no data.
    EXPECT_FALSE(m.cameras.index(5, 0).data().isValid());

    EXPECT_EQ("Manual\nRecording", m.cameras.headerData(3, Qt::Horizontal, Qt::DisplayRole).toString());
    // A section past the last header answers with an empty string, which is a valid QVariant.
    // Checking isValid() and the text separately tells this from no answer at all.
    const QVariant beyond = m.cameras.headerData(9, Qt::Horizontal, Qt::DisplayRole);
    EXPECT_TRUE(beyond.isValid());
    EXPECT_EQ(QString(), beyond.toString());
    EXPECT_EQ(0, check.failures() + rightsCheck.failures());
}

TEST(UserAccessModel, SetDataStoresOneCheckAndSignalsAsTheTableSays)
{
    // Each case works on row 1, whose check starts on. Column 0 sends selectAll with the new state
    // in both modes, while the camera table's other columns in the list send changeData alone. A
    // wrong role is refused with false and stores nothing, yet changeData still goes out. A partly
    // checked value is stored as unchecked.
    const struct {
        const char* name;
        bool cameraMode;
        int column;
        QVariant value;
        int role;
        bool answer;
        bool stored;      // the cell reads checked afterwards (it starts checked)
        int selectAll;    // -1 none, else the state sent
    } cases[] = {
        {"camera access cleared", true, 0, Qt::Unchecked, Qt::CheckStateRole, true, false, 0},
        {"camera access, partly checked", true, 0, Qt::PartiallyChecked, Qt::CheckStateRole, true, false, 0},
        {"camera access, another role", true, 0, Qt::Unchecked, Qt::EditRole, false, true, -1},
        {"camera PTZ cleared", true, 2, Qt::Unchecked, Qt::CheckStateRole, true, false, -1},
        {"camera alarm, another role", true, 6, Qt::Unchecked, Qt::DisplayRole, false, true, -1},
        {"global row cleared", false, 0, Qt::Unchecked, Qt::CheckStateRole, true, false, 0},
        {"global row set again", false, 0, Qt::Checked, Qt::CheckStateRole, true, true, 1},
        {"global row, another role", false, 0, Qt::Unchecked, Qt::EditRole, false, true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, because every case counts on checks that are still on.
        Models m;
        QUserAccessModel& model = c.cameraMode ? m.cameras : m.rights;
        // Both signals write into one list, so the comparison also proves their order, changeData
        // before selectAll. Two separate spies would give just the counts.
        std::vector<QString> order;
        QObject::connect(&model, &QUserAccessModel::changeData, [&] { order.push_back("changeData"); });
        QObject::connect(&model, &QUserAccessModel::selectAll,
                         [&](bool sel) { order.push_back(sel ? "selectAll 1" : "selectAll 0"); });
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        const QModelIndex cell = model.index(1, c.column);
        EXPECT_EQ(c.answer, model.setData(cell, c.value, c.role));
        std::vector<QString> expected = {"changeData"};
        if (c.selectAll >= 0)
            expected.push_back(c.selectAll ? "selectAll 1" : "selectAll 0");
        EXPECT_EQ(expected, order);
        EXPECT_EQ(0, changed.count()) << "the owner resets the models";
        EXPECT_EQ(c.stored ? Qt::Checked : Qt::Unchecked, cell.data(Qt::CheckStateRole).toInt());
        // Only the one flag of the one row changes.
        const MyModelItemInfo& other = *model.m_rows[0];
        EXPECT_TRUE(other.cameraAccess && other.ptz && other.subscribeAlarm && other.rightChecked);
        if (c.cameraMode && c.column != 1) {
            EXPECT_TRUE(model.m_rows[1]->live);
        }
    }

    // Columns beyond the flags: true, nothing changes.
    QObject owner;
    // The camera mode has flags for columns 0 to 6 and the global mode for column 0. The last
    // column here, 7 of eight and 1 of two, therefore has no flag behind it.
    QUserAccessModel eight(kCameraHeaders + QStringList{"more"}, true, &owner);
    QUserAccessModel two({"User Access", "more"}, false, &owner);
    for (QUserAccessModel* model : {&eight, &two}) {
        model->insertRow(0, cameraRow("x"));
        QSignalSpy selected(model, &QUserAccessModel::selectAll);
        EXPECT_TRUE(model->setData(model->index(0, model->columnCount() - 1), Qt::Unchecked, Qt::CheckStateRole));
        const MyModelItemInfo& row = *model->m_rows[0];
        EXPECT_TRUE(row.cameraAccess && row.live && row.ptz && row.manualRecording && row.playback && row.aviExport &&
                    row.subscribeAlarm && row.rightChecked);
        EXPECT_EQ(0, selected.count());
    }
}

TEST(UserAccessModel, ARowThatDoesNotGrantACheckKeepsItOffAndShowsItGreyed)
{
    Models m;
    MyModelItemInfo& row = *m.cameras.m_rows[0];
    row.ptz = false;
    // grantable holds one bit per column. Taking out bits 2 and 0 gives two situations: PTZ is off
    // and may not be given, so its cell is disabled; access is on and may not be given, so its
    // cell stays enabled until it has been cleared.
    row.grantable = MyModelItemInfo::kAllColumns & ~MyModelItemInfo::columnBit(2) & ~MyModelItemInfo::columnBit(0);
    const QModelIndex ptz = m.cameras.index(0, 2);
    EXPECT_FALSE(m.cameras.flags(ptz) & Qt::ItemIsEnabled);
    EXPECT_FALSE(m.cameras.setData(ptz, Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(row.ptz);

    // A check it holds can go, but not come back.
    QSignalSpy selected(&m.cameras, &QUserAccessModel::selectAll);
    const QModelIndex access = m.cameras.index(0, 0);
    EXPECT_TRUE(m.cameras.flags(access) & Qt::ItemIsEnabled);
    EXPECT_TRUE(m.cameras.setData(access, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(m.cameras.setData(access, Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(row.cameraAccess);
    // Of the two calls on column 0 the clearing was stored and signalled; the refused setting must
    // not reach the owner.
    EXPECT_EQ(1, selected.count()) << "nothing stored, nothing sent";

    MyModelItemInfo& live = *m.rights.m_rows[0];
    live.grantable = 0;
    EXPECT_TRUE(m.rights.setData(m.rights.index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    // Column 0 of the global mode is enabled but not user-checkable to begin with, so nothing
    // remains once the row may not grant it and the check is off.
    EXPECT_EQ(Qt::NoItemFlags, m.rights.flags(m.rights.index(0, 0)));
    EXPECT_FALSE(m.rights.setData(m.rights.index(0, 0), Qt::Checked, Qt::CheckStateRole));
}

TEST(UserAccessModel, FlagsOfEachModeAndColumn)
{
    Models m;
    // Nine columns in global mode, to see both edges of the checkable range: 2 to 7 are
    // user-checkable, while 0, 1 and 8 are just enabled.
    QUserAccessModel wide({"a", "b", "c", "d", "e", "f", "g", "h", "i"}, false, &m.owner);
    wide.insertRow(0, new MyModelItemInfo);
    const Qt::ItemFlags checkable = Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
    const Qt::ItemFlags expected[] = {Qt::ItemIsEnabled, Qt::ItemIsEnabled, checkable, checkable, checkable,
                                      checkable,         checkable,         checkable, Qt::ItemIsEnabled};
    for (int column = 0; column < 9; ++column)
        EXPECT_EQ(expected[column], wide.flags(wide.index(0, column))) << "global column " << column;
    // Takes the enabled flag from the column given, here 3, and leaves it user-checkable.
    wide.setIsEnabled(3);
    EXPECT_EQ(Qt::ItemIsUserCheckable, wide.flags(wide.index(0, 3)));
    for (int column = 0; column < 7; ++column)
        EXPECT_EQ(checkable, m.cameras.flags(m.cameras.index(1, column))) << "camera column " << column;
    EXPECT_EQ(Qt::NoItemFlags, m.cameras.flags(QModelIndex()));
}

TEST(UserAccessModel, RowsGoInOrderAndOnlyRealRemovalsAreAnnounced)
{
    QObject owner;
    QUserAccessModel model(kCameraHeaders, true, &owner);
    yq_test::ModelCheck check(&model);
    QSignalSpy removing(&model, &QAbstractItemModel::rowsAboutToBeRemoved);
    EXPECT_EQ(0, model.rowCount());
    // Emptying an empty model succeeds but must not announce a removal: a range from 0 to -1 would
    // be no valid range for the views.
    EXPECT_TRUE(model.removeRowAll());
    EXPECT_EQ(0, removing.count()) << "an empty model announces nothing";
    EXPECT_FALSE(model.index(0, 0).data().isValid());

    // "b" goes to 0 and "a" goes to 0 in front of it. "c" goes to rowCount(), which is 2, so the
    // order is a, b, c.
    model.insertRow(0, cameraRow("b"));
    model.insertRow(0, cameraRow("a"));
    model.insertRow(model.rowCount(), cameraRow("c"));
    EXPECT_EQ("a", model.index(0, 0).data().toString());
    EXPECT_EQ("c", model.index(2, 0).data().toString());
    EXPECT_TRUE(model.removeRow(1));
    EXPECT_EQ("c", model.index(1, 0).data().toString());
    EXPECT_TRUE(model.removeRowAll());
    // One announcement from removeRow(1) and one from removeRowAll(). Arguments 1 and 2 of the
    // signal are the first and last row, so the second call gave 0 to 1 for the two rows left.
    ASSERT_EQ(2, removing.count());
    EXPECT_EQ(0, removing.at(1).at(1).toInt());
    EXPECT_EQ(1, removing.at(1).at(2).toInt());

    // A batch goes behind the rows held, announced once for its range.
    model.insertRow(0, cameraRow("a"));
    // Created after "a" was inserted, so it counts the batches alone.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.appendRows({});
    EXPECT_EQ(0, inserted.count()) << "an empty batch announces nothing";
    std::vector<std::unique_ptr<MyModelItemInfo>> batch;
    for (const char* name : {"b", "c", "d"})
        batch.emplace_back(cameraRow(name));
    // The move hands the rows over to the model. One row was held and three come in, so the
    // announced range is 1 to 3.
    model.appendRows(std::move(batch));
    ASSERT_EQ(1, inserted.count());
    EXPECT_EQ(1, inserted.at(0).at(1).toInt());
    EXPECT_EQ(3, inserted.at(0).at(2).toInt());
    ASSERT_EQ(4, model.rowCount());
    EXPECT_EQ("a", model.index(0, 0).data().toString());
    EXPECT_EQ("d", model.index(3, 0).data().toString());
    EXPECT_EQ(0, check.failures());
}

namespace {

// A camera table as the dialogs show it, with the delegate between clicks
// and the model.
struct ClickedTable {
    // The bounds -1 and 7 are themselves excluded, which opens columns 0 to 6. The view is made
    // the delegate's parent because setItemDelegate() does not take ownership. It is shown and
    // given a size so that the cells have rectangles to click on.
    explicit ClickedTable(int lock)
    {
        delegate = new QCheckBoxDelegate(-1, 7, lock, &view);
        view.setModel(&models.cameras);
        view.setItemDelegate(delegate);
        view.resize(900, 300);
        view.show();
    }
    // A point 3 pixels in from the cell's left edge, in viewport coordinates, which is what the
    // mouse functions of QTest need when they are given the viewport.
    QPoint inside(int row, int column)
    {
        const QRect cell = view.visualRect(models.cameras.index(row, column));
        return QPoint(cell.left() + 3, cell.center().y());
    }
    // 2 is the value of Qt::Checked.
    bool checked(int row, int column) { return models.cameras.index(row, column).data(Qt::CheckStateRole).toInt() == 2; }

    // Declared before the view, so the view is destroyed first and never shows a model that is
    // gone.
    Models models;
    QTableView view;
    QCheckBoxDelegate* delegate = nullptr;
};

} // namespace

TEST(CheckBoxDelegate, AReleaseAnywhereInACellTogglesAPressOrAKeyDoesNot)
{
    ClickedTable table(-1);
    QWidget* port = table.view.viewport();
    // Press and release are sent one by one to see which of them changes the check. A toggle on
    // both would cancel out and look like no toggle in a plain click.
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, table.inside(0, 2));
    EXPECT_TRUE(table.checked(0, 2)) << "a press alone";
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, table.inside(0, 2));
    EXPECT_FALSE(table.checked(0, 2));
    // Far from the indicator, at the cell's other end.
    const QRect cell = table.view.visualRect(table.models.cameras.index(0, 2));
    QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, QPoint(cell.right() - 2, cell.bottom() - 2));
    EXPECT_TRUE(table.checked(0, 2));

    // Keys go to the current cell, so one is chosen first. In an ordinary item view, Space would
    // toggle a check here.
    table.view.setCurrentIndex(table.models.cameras.index(1, 3));
    QTest::keyClick(&table.view, Qt::Key_Space);
    QTest::keyClick(&table.view, Qt::Key_Return);
    EXPECT_TRUE(table.checked(1, 3)) << "keys change nothing";
    QTest::mouseClick(port, Qt::RightButton, Qt::NoModifier, table.inside(1, 5));
    EXPECT_FALSE(table.checked(1, 5)) << "the release of any button toggles";
}

// A column can be toggled when it lies strictly between low and high, is not the excluded one, and
// the lock is -1. Both 0 and 3 lock, and 3 locks column 6 too, so the lock is a state and not a
// column number. "below low" has low 0 and column 0: a column equal to a bound is already outside.
TEST(CheckBoxDelegate, TheLockBoundsAndExcludedColumnKeepChecks)
{
    const struct {
        const char* name;
        int lock;
        int excluded;
        int low;
        int high;
        int column;
        bool toggles;
    } cases[] = {
        {"open", -1, -1, -1, 7, 0, true},         {"locked", 0, -1, -1, 7, 0, false},
        {"locked high", 3, -1, -1, 7, 6, false},   {"excluded", -1, 2, -1, 7, 2, false},
        {"below low", -1, -1, 0, 7, 0, false},    {"at high", -1, -1, -1, 6, 6, false},
        {"between", -1, -1, 0, 7, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Models m;
        QCheckBoxDelegate delegate(c.low, c.high, -1, nullptr);
        // Takes the excluded column first and the lock second; it sets the lock over the -1 given
        // to the constructor.
        delegate.setIsEnabled(c.excluded, c.lock);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        const QModelIndex index = m.cameras.index(0, c.column);
        // Called without a view and with an empty style option, so the point (1, 1) lies in no
        // cell rectangle: the place of the release is not looked at. The return value tells
        // whether the check was toggled.
        EXPECT_EQ(c.toggles, delegate.editorEvent(&release, &m.cameras, QStyleOptionViewItem(), index));
        EXPECT_EQ(c.toggles ? Qt::Unchecked : Qt::Checked, index.data(Qt::CheckStateRole).toInt());
    }
}

// The link works in two directions, each with its own function. followCameras() sets the All
// Cameras row from the cameras, on if each of them has access. followAllCameras() copies that
// row's state down to the cameras. The first argument is the rights model in both.
TEST(UserAccessTables, AllCamerasAndTheCamerasChecksFollowEachOther)
{
    Models m;
    m.cameras.insertRow(2, cameraRow("Yard_1"));
    MyModelItemInfo& all = *m.rights.m_rows[UserAccessTables::AllCamerasRow];

    m.cameras.m_rows[1]->cameraAccess = false;
    UserAccessTables::followCameras(&m.rights, &m.cameras);
    EXPECT_FALSE(all.rightChecked) << "one camera without it clears All Cameras";
    m.cameras.m_rows[1]->cameraAccess = true;
    UserAccessTables::followCameras(&m.rights, &m.cameras);
    EXPECT_TRUE(all.rightChecked);

    // Any global row decides every camera from All Cameras; a camera the
    // row does not grant stays off.
    m.cameras.m_rows[2]->cameraAccess = false;
    m.cameras.m_rows[2]->grantable = 0;
    UserAccessTables::followAllCameras(&m.rights, &m.cameras);
    EXPECT_TRUE(m.cameras.m_rows[0]->cameraAccess && m.cameras.m_rows[1]->cameraAccess);
    EXPECT_FALSE(m.cameras.m_rows[2]->cameraAccess);
    all.rightChecked = false;
    // A check that is on although its row may not grant it. Clearing needs no grant, so this
    // camera goes off with the others.
    m.cameras.m_rows[2]->cameraAccess = true;
    UserAccessTables::followAllCameras(&m.rights, &m.cameras);
    for (const MyModelItemInfo* camera : m.cameras.m_rows)
        EXPECT_FALSE(camera->cameraAccess);

    // With no camera the row keeps its state. "Every camera has access" would hold for an empty
    // list, and would switch All Cameras on here if the case were not handled.
    QUserAccessModel none(kCameraHeaders, true, &m.owner);
    all.rightChecked = false;
    UserAccessTables::followCameras(&m.rights, &none);
    EXPECT_FALSE(all.rightChecked) << "kept when there is no camera";
}

namespace {

// Fills the six one-byte rights from SharedViews onwards with the same flag, which relies on them
// lying side by side in the structure. The record is zeroed first, so the remaining fields are
// defined.
__tagQdUserInfo person(const char* guid, const char* name, int type, uint8_t flags)
{
    __tagQdUserInfo user;
    qd::zeroFill(user);
    qd::writeText(user.guid, guid);
    qd::writeText(user.userName, name);
    user.userType = type;
    std::memset(&user.rights.SharedViews, flags, 6);
    return user;
}

} // namespace

TEST(UserRightsPolicy, EachTypeSeesEditsDeletesAndCreatesOnlyItsShare)
{
    const __tagQdUserInfo users[] = {person("S", "super", 1, 1), person("S2", "super2", 1, 1),
                                     person("A", "admin", 2, 1),  person("A2", "admin2", 2, 1),
                                     person("O", "oper", 5, 0),   person("O2", "oper2", 5, 0),
                                     person("X", "odd", 7, 0),    person("Y", "storage", 9, 0)};
    // For me = users[row], one letter per target in users' order: what the
    // page lists (s), lets edit (e) and delete (d). The system account is
    // listed to a Super User and changed by nobody.
    const struct {
        int me;
        const char* sees;
        const char* edits;
        const char* deletes;
        std::vector<int> creates;
    } cases[] = {
        {0, "ssssssss", "eeeeeee-", "-dddddd-", {5, 2}},
        {2, "--s-ss--", "--e-ee--", "----dd--", {5}},
        {4, "----s---", "----e---", "--------", {}},
        {6, "--------", "--------", "--------", {}},
        {7, "--------", "--------", "--------", {}},
    };
    for (const auto& c : cases) {
        const __tagQdUserInfo& me = users[c.me];
        SCOPED_TRACE(qd::readText(me.userName));
        std::string sees;
        std::string edits;
        std::string deletes;
        for (const __tagQdUserInfo& target : users) {
            sees += UserRightsPolicy::maySee(me, target) ? 's' : '-';
            edits += UserRightsPolicy::mayEdit(me, target) ? 'e' : '-';
            deletes += UserRightsPolicy::mayDelete(me, target) ? 'd' : '-';
        }
        EXPECT_EQ(c.sees, sees);
        EXPECT_EQ(c.edits, edits);
        EXPECT_EQ(c.deletes, deletes);
        EXPECT_EQ(c.creates, UserRightsPolicy::creatableTypes(me));
    }
}

TEST(UserRightsPolicy, NobodyButASuperUserGivesARightHeLacks)
{
    // Three records meet here: what the giver holds, what the target had before, and what is asked
    // for, which is everything. A right passes if it is asked for and either the giver or the
    // target already has it, so two of the six come through.
    __tagQdUserInfo admin = person("A", "admin", 2, 0);
    admin.rights.ViewLive = 1;
    __tagQdUserRights had;
    qd::zeroFill(had);
    had.ViewSetup = 1;
    __tagQdUserRights asked;
    std::memset(&asked, 1, sizeof(asked));
    const __tagQdUserRights given = UserRightsPolicy::capUserRights(admin, had, asked);
    // The length is given because the text contains zero bytes; without it the string would end at
    // the first one and be empty.
    EXPECT_EQ(std::string("\0\0\1\0\1\0", 6), std::string(reinterpret_cast<const char*>(&given.SharedViews), 6))
        << "his own Live, and the target's own Edit Views kept";
    // This Super User holds none of the six rights himself and still gives them all: his type
    // decides, not his own flags.
    const __tagQdUserRights all = UserRightsPolicy::capUserRights(person("S", "super", 1, 0), had, asked);
    EXPECT_EQ(std::string(6, '\1'), std::string(reinterpret_cast<const char*>(&all.SharedViews), 6));

    __tagQdUserChannelRights mine;
    qd::zeroFill(mine);
    mine.Access = mine.Events = 1;
    __tagQdUserChannelRights none;
    qd::zeroFill(none);
    __tagQdUserChannelRights channel;
    std::memset(&channel.Access, 1, 19);
    // Unlike capUserRights(), this changes the last argument in place. The target had nothing
    // before, so what stays is what the giver holds on this camera, Access and Events.
    UserRightsPolicy::capChannelRights(admin, &mine, none, channel);
    EXPECT_EQ(1, channel.Access);
    EXPECT_EQ(1, channel.Events);
    // The flags are unsigned bytes added as int, so a sum of 0 means that each of them is 0.
    EXPECT_EQ(0, channel.Ptz + channel.JpegExport + channel.SubscriptionAlarm);
    // The call before has cleared most of the flags, so they are all set again; otherwise a 0
    // could be left over from it.
    std::memset(&channel.Access, 1, 19);
    UserRightsPolicy::capChannelRights(admin, nullptr, none, channel);
    EXPECT_EQ(0, channel.Access) << "nothing on a camera he has no record of";
}
