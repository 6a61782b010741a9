/*
 * Drives the RAS dialer against a double of rasapi32.dll that records calls and plays scripted
 * states, against Wine's own stub, and without a RAS library. What happened is read from three
 * logs: the dialer's events, the lines a status display receives and the double's calls. Access to
 * the library goes through one global object, so tests free it before they choose another library
 * and again when they are done. Further tests cover how the dialer, a status display and an entry
 * list link, fill and release each other.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/strings.h"
#include "net/ras_access.h"
#include "net/ras_dialer.h"
#include "net/ras_entry_combo.h"
#include "net/winsock_errors.h"
#include "tests/net_clients/ras_double_fixture.h"

namespace {

// Writes each call on the display as one line of text. It keeps only a reference to the log, so
// the log must be declared before the recorder and outlive it.
class StatusRecorder : public TIpAbstractRasStatus {
 public:
  explicit StatusRecorder(std::vector<std::string>& log) : TIpAbstractRasStatus(nullptr), log_(log) {}
  void BeginStatus(const std::string& entry) override { log_.push_back("Begin " + entry); }
  void UpdateStatus(const std::string& text) override { log_.push_back("Update " + text); }
  void CloseStatus() override { log_.push_back("Close"); }

 private:
  std::vector<std::string>& log_;
};

class DialerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Drops any library access an earlier test left behind, so that the dialer made below gets its
    // functions from the double.
    FreeIpRasAccess();
    ras = std::make_unique<RasDouble>();
    ASSERT_TRUE(ras->Loaded()) << "rasapi32.dll beside the test is not the RAS double (Wine needs rasapi32=n,b)";
    dialer = std::make_unique<TIpRasDialer>(nullptr);
    dialer->OnConnected = TNotifyEvent::FromCallable([this](TObject*) { events.push_back("Connected"); });
    dialer->OnDisconnected = TNotifyEvent::FromCallable([this](TObject*) { events.push_back("Disconnected"); });
    dialer->OnDialStatus =
        TIpRasStatusEvent::FromCallable([this](TObject*, int32_t s) { events.push_back("Status " + IntToStr(s)); });
    dialer->OnDialError =
        TIpRasErrorEvent::FromCallable([this](TObject*, int32_t e) { events.push_back("Error " + IntToStr(e)); });
  }
  void TearDown() override {
    // The dialer goes first, since its destructor may still hang up through RAS; the library
    // access and the double must be there until then.
    dialer.reset();
    FreeIpRasAccess();
    ras.reset();
  }
  // Looks for the text anywhere in the whole log, so a shortened line matches too, and calls made
  // earlier in the test count.
  bool LogHas(const std::string& line) const { return ras->CallLog().find(line) != std::string::npos; }

  std::unique_ptr<RasDouble> ras;
  std::unique_ptr<TIpRasDialer> dialer;
  std::vector<std::string> events;
};

using Events = std::vector<std::string>;

TEST_F(DialerTest, SyncDialPassesTheRecordsAndFiresOnlyTheOpeningDisconnect) {
  dialer->DialMode = dmSync;
  dialer->SetEntryName("Provider");
  dialer->PhoneNumber = "0191011";
  dialer->CallBackNumber = "0192022";
  dialer->UserName = "user";
  dialer->Password = "pw";
  dialer->Domain = "dom";
  dialer->Phonebook = "C:\\book.pbk";
  // The two options are bits 0x01 and 0x20, which the log shows together as options=0x21.
  dialer->ExtendedDialOptions = RasDialOption(edoUsePrefixSuffix) | RasDialOption(edoSetSWCompression);
  EXPECT_EQ(dialer->Dial(), 0);
  // A synchronous dial passes no notifier, so no states are reported; the one event comes from the
  // hang-up with which Dial starts.
  EXPECT_EQ(events, Events({"Disconnected"}));
  EXPECT_TRUE(dialer->DisconnectPollEnabled());
  std::string expected = "RasDialA ext=set extsize=" + IntToStr(sizeof(RASDIALEXTENSIONS)) +
                         " options=0x21 phonebook=C:\\book.pbk size=" + IntToStr(sizeof(RASDIALPARAMSA)) +
                         " entry=Provider phone=0191011 callback=0192022 user=user password=pw domain=dom"
                         " type=0xffffffff notifier=nil";
  EXPECT_TRUE(LogHas(expected)) << ras->CallLog();
  // Pumping on shows that no late event follows a dial that has already returned.
  PumpMessagesFor(100);
  EXPECT_EQ(events, Events({"Disconnected"}));
}

TEST_F(DialerTest, FailedSyncDialHangsUpAndFiresDisconnectTwice) {
  dialer->DialMode = dmSync;
  ras->ScriptDial(691, {});
  EXPECT_EQ(dialer->Dial(), 691);
  EXPECT_EQ(events, Events({"Disconnected", "Disconnected"}));
  // The failed dial still left a handle, which has to be hung up; that is the second Disconnected.
  // The answer 6 is the Windows code for an invalid handle and means that the connection is
  // released.
  EXPECT_TRUE(LogHas("RasHangUpA h=0x1001 -> 6")) << ras->CallLog();
  EXPECT_FALSE(dialer->DisconnectPollEnabled());
}

// The script holds pairs of state and error in the order RAS reports them; the other two lists are
// what the dialer's handlers and the display must then have received.
struct AsyncCase {
  const char* name;
  std::vector<RasDoubleEvent> script;
  Events events;
  Events display;
};

class AsyncDialTest : public DialerTest, public ::testing::WithParamInterface<AsyncCase> {};

TEST_P(AsyncDialTest, EventsArriveInTheOrderRasReportsThem) {
  const AsyncCase& c = GetParam();
  std::vector<std::string> display_log;
  StatusRecorder display(display_log);
  dialer->SetStatusDisplay(&display);
  display.SetRasDialer(dialer.get());
  dialer->SetEntryName("Provider");
  dialer->PhoneNumber = "555";
  ras->ScriptDial(0, c.script);
  // Dial returns before any scripted state is handled; the states come through a window and need
  // the pumping below.
  EXPECT_EQ(dialer->Dial(), 0);
  EXPECT_TRUE(LogHas("type=0xffffffff notifier=window")) << ras->CallLog();
  PumpMessagesFor(150);
  EXPECT_EQ(events, c.events);
  EXPECT_EQ(display_log, c.display);
  // The display is local and dies before the fixture's dialer, which must not keep a pointer to
  // it.
  dialer->SetStatusDisplay(nullptr);
}

// Dial first clears up, which gives one Disconnected and two closes before the display begins.
// Connected and disconnected states have their own events, so RASCS_Connected gives "Connected"
// and not "Status 8192". A nonzero error takes the place of the status: {RASCS_ConnectDevice, 678}
// gives "Error 678" and no second "Status 2", and then a hang-up. Paused states, 0x1000 or 4096
// and up, are only reported and end nothing, even when the number is unknown.
INSTANTIATE_TEST_SUITE_P(
    Orders, AsyncDialTest,
    ::testing::Values(
        AsyncCase{"Connects",
                  {{RASCS_OpenPort, 0}, {RASCS_PortOpened, 0}, {RASCS_ConnectDevice, 0}, {RASCS_DeviceConnected, 0},
                   {RASCS_Authenticated, 0}, {RASCS_Connected, 0}},
                  {"Disconnected", "Status 0", "Status 1", "Status 2", "Status 3", "Status 14", "Connected"},
                  {"Close", "Close", "Begin Provider", "Update Open port", "Update Port opened", "Update Dialing 555",
                   "Update Device connected", "Update Authenticated", "Close"}},
        AsyncCase{"FailsWithAnError",
                  {{RASCS_OpenPort, 0}, {RASCS_ConnectDevice, 0}, {RASCS_ConnectDevice, 678}},
                  {"Disconnected", "Status 0", "Status 2", "Error 678", "Disconnected"},
                  {"Close", "Close", "Begin Provider", "Update Open port", "Update Dialing 555", "Update RAS error 678",
                   "Close", "Close"}},
        AsyncCase{"ConnectsThenDrops",
                  {{RASCS_OpenPort, 0}, {RASCS_Connected, 0}, {RASCS_Disconnected, 0}},
                  {"Disconnected", "Status 0", "Connected", "Disconnected"},
                  {"Close", "Close", "Begin Provider", "Update Open port", "Close", "Close"}},
        AsyncCase{"PausesForInteraction",
                  {{RASCS_Interactive, 0}, {RASCS_PasswordExpired, 0}, {0x1004, 0}},
                  {"Disconnected", "Status 4096", "Status 4099", "Status 4100"},
                  {"Close", "Close", "Begin Provider", "Update Paused", "Update Password expired", "Update Unknown status"}}),
    [](const ::testing::TestParamInfo<AsyncCase>& info) { return std::string(info.param.name); });

TEST_F(DialerTest, ConnectDeviceWithoutNumberShowsDialingWithItsBlank) {
  std::vector<std::string> display_log;
  StatusRecorder display(display_log);
  dialer->SetStatusDisplay(&display);
  ras->ScriptDial(0, {{RASCS_ConnectDevice, 0}});
  dialer->Dial();
  PumpMessagesFor(100);
  // With no number set the text still ends in its blank.
  EXPECT_EQ(display_log.back(), "Update Dialing ");
  EXPECT_EQ(events.back(), "Status 2");
  dialer->SetStatusDisplay(nullptr);
}

TEST_F(DialerTest, PollHangsUpWhenRasReportsTheLineDown) {
  dialer->DialMode = dmSync;
  ASSERT_EQ(dialer->Dial(), 0);
  events.clear();
  ras->SetConnectionState(0x1001, RASCS_Disconnected);
  // The state was changed behind the dialer's back, so only its poll can notice; it has to come
  // round within this time.
  PumpMessagesFor(1500);
  EXPECT_EQ(events, Events({"Disconnected"}));
  EXPECT_FALSE(dialer->DisconnectPollEnabled());
  EXPECT_TRUE(LogHas("RasHangUpA h=0x1001")) << ras->CallLog();
}

TEST_F(DialerTest, PollGoesOnWhenAnotherProgramHungUp) {
  dialer->DialMode = dmSync;
  ASSERT_EQ(dialer->Dial(), 0);
  events.clear();
  ras->HangUpDirectly(0x1001);
  PumpMessagesFor(1300);
  // The handle is gone here, not reported as disconnected. The state then reads 0, which is also
  // the value of RASCS_OpenPort, and the poll does not take it for a dropped line.
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(dialer->DisconnectPollEnabled());
  EXPECT_EQ(dialer->GetConnectState(), 0);
}

struct HangupCase {
  const char* name;
  int delay;         // RasHangUpA answers 0 this often before the release; -1 never releases
  const char* log;   // the hang-up calls the double records
};

class HangupWaitTest : public DialerTest, public ::testing::WithParamInterface<HangupCase> {};

TEST_P(HangupWaitTest, WaitEndsOnReleaseOrAfterTheLimit) {
  ras->SetHangupDelay(GetParam().delay);
  // The dialer did not dial this line. Having no entry name, it takes the connection it finds by
  // enumeration.
  ras->AddConnection(0x777, "Line", RASCS_Connected);
  dialer->HangupOnDestroy = false;  // one wait is enough
  DWORD start = ::GetTickCount();
  dialer->Hangup();
  // Unsigned subtraction stays right even when the tick count wraps between the two readings.
  DWORD elapsed = ::GetTickCount() - start;
  EXPECT_LT(elapsed, TIpCustomRasDialer::kHangupWaitLimitMs + 1500);
  EXPECT_TRUE(LogHas(GetParam().log)) << ras->CallLog();
  EXPECT_EQ(events, Events({"Disconnected"}));
}

// The double joins equal calls in a row into one line with a count. A delay of 0 gives two calls,
// both answered 6; a delay of 3 gives three answers of 0 and then a single 6. The line end fixes
// the count in these two, while "Never" leaves it open, since the number of tries depends on time.
INSTANTIATE_TEST_SUITE_P(
    Releases, HangupWaitTest,
    ::testing::Values(HangupCase{"AtOnce", 0, "RasHangUpA h=0x777 -> 6 x2\n"},
                      HangupCase{"AfterThreeCalls", 3, "RasHangUpA h=0x777 -> 0 x3\nRasHangUpA h=0x777 -> 6\n"},
                      HangupCase{"Never", -1, "RasHangUpA h=0x777 -> 0 x"}),
    [](const ::testing::TestParamInfo<HangupCase>& info) { return std::string(info.param.name); });

TEST_F(DialerTest, HangupWithoutConnectionCallsRasWithNullOnceAndStillReports) {
  dialer->Hangup();
  EXPECT_TRUE(LogHas("RasHangUpA h=0x0 -> 6\n")) << ras->CallLog();
  // A null handle is not tried again, unlike the real one that is released at once.
  EXPECT_FALSE(LogHas("x2"));
  EXPECT_EQ(events, Events({"Disconnected"}));
}

TEST_F(DialerTest, HangupFindsConnectionsByExactEntryName) {
  ras->AddConnection(0x501, "Other", RASCS_Connected);
  ras->AddConnection(0x502, "Office", RASCS_Connected);
  // Case counts: "office" does not match "Office", so the hang-up goes out with a null handle.
  dialer->SetEntryName("office");
  dialer->Hangup();
  EXPECT_TRUE(LogHas("RasHangUpA h=0x0")) << ras->CallLog();
  dialer->SetEntryName("Office");
  dialer->Hangup();
  EXPECT_TRUE(LogHas("RasHangUpA h=0x502")) << ras->CallLog();
  // An empty name matches whatever connection comes first in the enumeration, here 0x501.
  dialer->SetEntryName("");
  dialer->Hangup();
  EXPECT_TRUE(LogHas("RasHangUpA h=0x501")) << ras->CallLog();
}

TEST_F(DialerTest, EnumerationStartsFromZeroCountAndKeepsToItsBuffer) {
  ras->AddConnection(0x501, "One", RASCS_Connected);
  ras->AddConnection(0x502, "Two", RASCS_Connected);
  // The double claims 100000 connections where two exist. The dialer must stop at kEnumRecords
  // names, or it would read past its buffer.
  ras->SetEnumCountLie(100000);
  TStringList names;
  EXPECT_EQ(dialer->ListConnections(&names), 0);
  EXPECT_EQ(names.Count(), static_cast<int>(TIpCustomRasDialer::kEnumRecords));
  EXPECT_EQ(names[0], "One");
  EXPECT_EQ(names[1], "Two");
  std::string expected = "RasEnumConnectionsA size=" + IntToStr(sizeof(RASCONNA)) +
                         " bytes=" + IntToStr(65 * sizeof(RASCONNA)) + " count=0";
  EXPECT_TRUE(LogHas(expected)) << ras->CallLog();
}

TEST_F(DialerTest, ListsGiveNamesInRasOrderOrTheRasCode) {
  ras->AddEntry("Zeta", "1", "", "", "", "", false);
  ras->AddEntry("Alpha", "2", "", "", "", "", false);
  TStringList names;
  // The old line must be gone afterwards, which shows that the list is cleared before it is
  // filled.
  names.Add("stale");
  EXPECT_EQ(dialer->ListPhonebookEntries(&names), 0);
  ASSERT_EQ(names.Count(), 2);
  EXPECT_EQ(names[0], "Zeta");
  EXPECT_EQ(names[1], "Alpha");
  // With the two above this makes 72 entries, more than the dialer's buffer takes. The RAS code
  // 603, buffer too small, is handed on and the list is left empty, without the names of the call
  // before.
  for (int i = 0; i < 70; ++i) ras->AddEntry(("E" + IntToStr(i)).c_str(), "", "", "", "", "", false);
  EXPECT_EQ(dialer->ListPhonebookEntries(&names), 603);
  EXPECT_EQ(names.Count(), 0);
}

TEST_F(DialerTest, NilListsCallNothing) {
  EXPECT_EQ(dialer->ListConnections(nullptr), -1);
  EXPECT_EQ(dialer->ListPhonebookEntries(nullptr), -1);
  // The missing list is noticed before RAS is asked, so the double has seen no call.
  EXPECT_EQ(ras->CallLog(), "");
}

TEST_F(DialerTest, EntryNameLoadsItsDialParameters) {
  // The last argument tells whether the password is saved: "geheim" comes back for this entry,
  // while "hidden" below does not.
  ras->AddEntry("Saved", "0300", "0400", "anna", "geheim", "WORK", true);
  ras->AddEntry("Unsaved", "0500", "", "bert", "hidden", "", false);
  dialer->SetEntryName("Saved");
  EXPECT_EQ(dialer->PhoneNumber, "0300");
  EXPECT_EQ(dialer->CallBackNumber, "0400");
  EXPECT_EQ(dialer->UserName, "anna");
  EXPECT_EQ(dialer->Password, "geheim");
  EXPECT_EQ(dialer->Domain, "WORK");
  dialer->SetEntryName("Unsaved");
  EXPECT_EQ(dialer->UserName, "bert");
  EXPECT_EQ(dialer->Password, "");
  dialer->SetEntryName("Missing");
  EXPECT_EQ(dialer->EntryName(), "Missing");
  // The unknown name is taken over, but the other fields keep the values of the entry loaded
  // before it.
  EXPECT_EQ(dialer->PhoneNumber, "0500");
}

TEST_F(DialerTest, OverlongValuesAreCutToTheirFields) {
  dialer->DialMode = dmSync;
  dialer->SetEntryName(std::string(300, 'e'));
  dialer->PhoneNumber = std::string(200, '1');
  dialer->Domain = std::string(40, 'd');
  dialer->Dial();
  // The fields hold 256, 128 and 15 characters besides the closing zero. The blank after each
  // value in the expected text shows that it ends exactly there.
  EXPECT_TRUE(LogHas(" entry=" + std::string(256, 'e') + " phone=" + std::string(128, '1') + " ")) << ras->CallLog();
  EXPECT_TRUE(LogHas(" domain=" + std::string(15, 'd') + " ")) << ras->CallLog();
}

TEST_F(DialerTest, PhonebookDialogsAndErrorTexts) {
  // Without an entry name the dialer answers 623, entry not found, by itself and does not call
  // RAS.
  EXPECT_EQ(dialer->EditPhonebookEntry(), 623);
  EXPECT_EQ(ras->CallLog(), "");
  dialer->SetEntryName("Provider");
  EXPECT_EQ(dialer->EditPhonebookEntry(), 0);
  EXPECT_TRUE(LogHas("RasEditPhonebookEntryA owner=0000000000000000 phonebook=(nil) entry=Provider")) << ras->CallLog();
  EXPECT_EQ(dialer->CreatePhonebookEntry(), 0);
  std::string text;
  dialer->GetErrorString(678, text);
  EXPECT_EQ(text, "RAS error 678");
  // The text still holds the message for 678, so the empty result shows that a failed lookup
  // clears it.
  ras->FailErrorString(679);
  dialer->GetErrorString(679, text);
  EXPECT_EQ(text, "");
}

// The entry list with its change and drop-down processing reachable.
class EntryList : public TIpRasEntryComboBox {
 public:
  using TIpRasEntryComboBox::TIpRasEntryComboBox;
  using TIpRasEntryComboBox::Change;
  using TIpRasEntryComboBox::DropDown;
};

// Does nothing when called; it is there because the abstract display cannot be made itself, and
// the link tests need one.
class OwnedStatus : public TIpAbstractRasStatus {
 public:
  using TIpAbstractRasStatus::TIpAbstractRasStatus;
  void BeginStatus(const std::string&) override {}
  void UpdateStatus(const std::string&) override {}
  void CloseStatus() override {}
};

// Components of one owner find each other, in whichever order they are made, and let
// go when one of them goes.
TEST_F(DialerTest, ComponentsOfOneOwnerLinkBothWays) {
  for (bool dialer_first : {true, false}) {
    TComponent owner(nullptr);
    TIpRasDialer* linked = dialer_first ? new TIpRasDialer(&owner) : nullptr;
    auto* display = new OwnedStatus(&owner);
    auto* list = new EntryList(&owner);
    // In the second round the dialer comes last and has to find the display and the list that are
    // already there.
    if (!linked) linked = new TIpRasDialer(&owner);
    EXPECT_EQ(linked->StatusDisplay(), display);
    EXPECT_EQ(display->RasDialer(), linked);
    EXPECT_EQ(linked->EntryNameCbx(), list);
    EXPECT_EQ(list->RasDialer(), linked);
    EXPECT_EQ(list->Style(), TComboBoxStyle::csDropDownList);
    delete list;
    EXPECT_EQ(linked->EntryNameCbx(), nullptr);
    delete display;
    EXPECT_EQ(linked->StatusDisplay(), nullptr);
    // The owner destroys the dialer at the end of the round; without this its destructor would
    // hang up.
    linked->HangupOnDestroy = false;
  }
}

TEST_F(DialerTest, EntryListFillsFromThePhonebookAndChoosesTheEntry) {
  ras->AddEntry("Provider", "0300", "", "anna", "", "", false);
  ras->AddEntry("Backup", "0500", "", "bert", "", "", false);
  EntryList list(nullptr);
  list.SetRasDialer(dialer.get());
  // Each side is set by hand, since neither component has an owner through which they could find
  // each other.
  dialer->SetEntryNameCbx(&list);
  int drops = 0;
  std::vector<TObject*> changes;
  list.OnDropDown = TNotifyEvent::FromCallable([&](TObject*) { ++drops; });
  list.OnChange = TNotifyEvent::FromCallable([&](TObject* sender) { changes.push_back(sender); });
  // Fills the list from the phonebook and still runs the user's own handler, once.
  list.DropDown();
  EXPECT_EQ(drops, 1);
  ASSERT_EQ(list.Items().Count(), 2);
  EXPECT_EQ(list.Items()[0], "Provider");
  EXPECT_EQ(list.Items()[1], "Backup");
  // Choosing an entry in the list makes it the dialer's.
  list.SetItemIndex(1);
  // Called directly, because no user picks the entry here.
  list.Change();
  EXPECT_EQ(dialer->EntryName(), "Backup");
  EXPECT_EQ(dialer->PhoneNumber, "0500");
  // Setting the dialer's entry shows it in the list and tells the list's handler.
  changes.clear();
  dialer->SetEntryName("Provider");
  EXPECT_EQ(list.ItemIndex(), 0);
  // The list's handler runs exactly once, although a change in the list also sets the dialer's
  // entry: the two do not call each other in circles.
  EXPECT_EQ(changes, std::vector<TObject*>({&list}));
  EXPECT_EQ(dialer->EntryName(), "Provider");
  // An entry RAS does not know leaves the list alone.
  changes.clear();
  dialer->SetEntryName("Missing");
  EXPECT_EQ(list.ItemIndex(), 0);
  EXPECT_TRUE(changes.empty());
  // The list is local and goes before the dialer does.
  dialer->SetEntryNameCbx(nullptr);
}

// The cases sit at the edges of the three number ranges: 23 is known and 24 is not, and the same
// holds for 0x1003 and 0x1004, and for 0x2001 and 0x2002. State 2 reads "Connect device" here; the
// text with the phone number belongs to a running dial.
TEST(DialerStatusText, KnownAndUnknownStates) {
  struct Case {
    int32_t state;
    const char* text;
  } cases[] = {{-1, "Unknown status"},  {0, "Open port"},       {2, "Connect device"},
               {23, "Sub-entry disconnected"}, {24, "Unknown status"}, {0x1000, "Paused"},
               {0x1003, "Password expired"},   {0x1004, "Unknown status"}, {0x2000, "Connected"},
               {0x2001, "Disconnected"},       {0x2002, "Unknown status"}};
  for (const Case& c : cases) {
    std::string text;
    TIpCustomRasDialer::GetStatusText(c.state, text);
    EXPECT_EQ(text, c.text) << c.state;
  }
}

TEST_F(DialerTest, DestructionHangsUpQuietlyUnlessTold) {
  dialer->DialMode = dmSync;
  ASSERT_EQ(dialer->Dial(), 0);
  events.clear();
  dialer.reset();
  EXPECT_TRUE(LogHas("RasHangUpA h=0x1001 -> 6")) << ras->CallLog();
  // The destructor hangs up the line but does not raise Disconnected.
  EXPECT_TRUE(events.empty());

  // Empties the double's log, so that the last check sees only the second dialer.
  ras->Reset();
  dialer = std::make_unique<TIpRasDialer>(nullptr);
  dialer->HangupOnDestroy = false;
  dialer.reset();
  EXPECT_EQ(ras->CallLog(), "");
}

// Wine's own RAS is a stub: its RasHangUpA answers 0 for ever and its enumerations leave
// the count alone. Nothing the dialer does with it may hang.
TEST(DialerOnWineStub, NothingHangs) {
  FreeIpRasAccess();
  // Windows gives a module that is already loaded to a caller who asks by bare name, so holding
  // the stub here keeps the double beside the test out.
  HMODULE stub = ::LoadLibraryA("C:\\windows\\system32\\rasapi32.dll");
  ASSERT_NE(stub, nullptr);
  ASSERT_EQ(::GetProcAddress(stub, "RasDoubleReset"), nullptr) << "the double was loaded instead of Wine's stub";
  DWORD start = ::GetTickCount();
  {
    TIpRasDialer dialer(nullptr);
    int disconnects = 0;
    dialer.OnDisconnected = TNotifyEvent::FromCallable([&](TObject*) { ++disconnects; });
    dialer.DialMode = dmSync;
    dialer.SetEntryName("Provider");
    dialer.Dial();
    TStringList names;
    dialer.ListConnections(&names);
    EXPECT_EQ(names.Count(), 0);
    dialer.ListPhonebookEntries(&names);
    dialer.GetConnectState();
    dialer.Hangup();
    dialer.DialMode = dmAsync;
    dialer.Dial();
    PumpMessagesFor(200);
    // Two dials and one hang-up raise the event at least once each.
    EXPECT_GE(disconnects, 3);
  }
  FreeIpRasAccess();
  ::FreeLibrary(stub);
  // The stub never reports a release, so a hang-up can run to its limit. The dialer's destructor
  // has already run and is part of the measured time.
  EXPECT_LT(::GetTickCount() - start, 4 * TIpCustomRasDialer::kHangupWaitLimitMs);
}

// Without RAS a dialer is still made; every operation that needs RAS raises, naming the
// function, and the entry list that asked for the phonebook draws itself again.
TEST(DialerWithoutRas, OperationsRaiseAndTheEntryListRedraws) {
  FreeIpRasAccess();
  // The first name is a library that does not exist, so no function of RAS can be found.
  IpRasAccess = new TIpRasAccess("parlox-no-such-rasapi", "RASDLG");
  EXPECT_FALSE(IpRasAccess->IsRasAvailable());
  {
    TIpRasDialer dialer(nullptr);
    int disconnects = 0;
    dialer.OnDisconnected = TNotifyEvent::FromCallable([&](TObject*) { ++disconnects; });
    const std::string prefix = "Win32 error loading 'RasEnumConnectionsA' pointer: ";
    const std::vector<std::function<void()>> operations = {[&] { dialer.Dial(); }, [&] { dialer.Hangup(); }};
    for (const auto& operation : operations) {
      try {
        operation();
        ADD_FAILURE() << "no exception";
      } catch (const EIpAccessException& e) {
        // Both operations need the list of connections first, so both name the same function. What
        // follows the prefix comes from the system and is only checked for being there.
        EXPECT_EQ(e.Message().rfind(prefix, 0), 0u) << e.Message();
        EXPECT_GT(e.Message().size(), prefix.size()) << e.Message();
      }
    }
    EXPECT_EQ(disconnects, 0);
    EntryList list(nullptr);
    list.SetRasDialer(&dialer);
    EXPECT_THROW(list.DropDown(), EIpAccessException);
    // The drop-down stops redrawing while it fills the list; the exception must not leave it that
    // way.
    EXPECT_FALSE(list.Items().Updating());
    list.SetRasDialer(nullptr);
  }  // the dialer goes without hanging up: there is no RAS to ask
  FreeIpRasAccess();
}

// Without "RASDLG" RAS counts as missing for the destructor: it never hangs up.
TEST_F(DialerTest, WithoutTheDialogLibraryDestructionDoesNotHangUp) {
  // The dialer made in SetUp goes before the library access it was made with is freed.
  dialer.reset();
  FreeIpRasAccess();
  IpRasAccess = new TIpRasAccess("RASAPI32", "parlox-no-such-rasdlg");
  dialer = std::make_unique<TIpRasDialer>(nullptr);
  dialer->DialMode = dmSync;
  ASSERT_EQ(dialer->Dial(), 0);
  // Taken after the dial, so equal logs mean that the destructor called nothing. HangupOnDestroy
  // was not touched, which leaves the missing dialog library as the only reason.
  const std::string calls = ras->CallLog();
  dialer.reset();
  EXPECT_EQ(ras->CallLog(), calls);
}

// A status display and an entry list link with a TIpRasDialer of their owner, not with
// any other dialer.
TEST_F(DialerTest, DisplayAndEntryListLinkWithARasDialerOnly) {
  TComponent owner(nullptr);
  auto* display = new OwnedStatus(&owner);
  auto* list = new EntryList(&owner);
  // Of the base class, so the display and the list pass it over, and the TIpRasDialer made later
  // still finds both free.
  auto* custom = new TIpCustomRasDialer(&owner);
  custom->HangupOnDestroy = false;
  EXPECT_EQ(display->RasDialer(), nullptr);
  EXPECT_EQ(list->RasDialer(), nullptr);
  EXPECT_EQ(custom->StatusDisplay(), nullptr);
  EXPECT_EQ(custom->EntryNameCbx(), nullptr);
  auto* linked = new TIpRasDialer(&owner);
  linked->HangupOnDestroy = false;
  EXPECT_EQ(display->RasDialer(), linked);
  EXPECT_EQ(list->RasDialer(), linked);
  EXPECT_EQ(linked->StatusDisplay(), display);
  EXPECT_EQ(linked->EntryNameCbx(), list);
}

// A display with a window of its own, as a concrete display makes one.
class WindowedStatus : public OwnedStatus {
 public:
  explicit WindowedStatus(TComponent* owner) : OwnedStatus(owner), window(std::make_unique<TForm>(nullptr)) {
    SetStatusWindow(window.get());
  }
  // The form is destroyed after this body but before the base class, which would otherwise be left
  // with a pointer to it.
  ~WindowedStatus() override { SetStatusWindow(nullptr); }
  std::unique_ptr<TForm> window;
};

TEST(RasStatusDisplay, PositionIsHandedOnToTheStatusWindow) {
  WindowedStatus display(nullptr);
  // The display hands its position over as soon as it gets the window, before SetPosition is ever
  // called.
  EXPECT_EQ(display.window->Position, TPosition::poScreenCenter);
  display.SetPosition(TPosition::poDesktopCenter);
  EXPECT_EQ(display.Position(), TPosition::poDesktopCenter);
  EXPECT_EQ(display.window->Position, TPosition::poDesktopCenter);
}

}  // namespace
