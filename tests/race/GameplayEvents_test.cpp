/*
 * Checks an event that calls its subscribed delegates in order, and the text for a finishing
 * place. Each Listener appends its name to a shared log when called, so the log shows which
 * delegates a Send reached and in what order. Some listeners change the subscriptions from inside
 * their own call, which pins down what a Send does with a list that changes under it. Delegates
 * are bound to a listener's address, so a listener must stay in place while it is subscribed.
 */
#include "core/GameplayEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/Helpers.h"

namespace {

// The log is borrowed and must outlive the listener. Hear needs nothing else, but HearAndLeave
// uses event, and the other two methods use both event and other, so those pointers must be set
// before a Send reaches them.
struct Listener {
    std::vector<std::string>* log;
    std::string name;
    GameEvent* event = nullptr;
    Listener* other = nullptr;

    void Hear() { log->push_back(name); }
    void HearAndLeave() {
        log->push_back(name);
        event->Unsubscribe(BasicDelegate::Of<&Listener::HearAndLeave>(this));
    }
    void HearAndRemoveOther() {
        log->push_back(name);
        event->Unsubscribe(BasicDelegate::Of<&Listener::Hear>(other));
    }
    void HearAndInvite() {
        log->push_back(name);
        event->Subscribe(BasicDelegate::Of<&Listener::Hear>(other));
    }
};

class EventsTest : public ::testing::Test {
protected:
    GameEvent event;
    std::vector<std::string> log;
};

TEST_F(EventsTest, SendingWithNoListenersDoesNothing) {
    event.Send();
    GameplayEvents::SendDummyEvent();
    EXPECT_EQ(event.Count(), 0u);
}

TEST_F(EventsTest, ListenersAreCalledInSubscriptionOrderAndDuplicatesCount) {
    Listener a{&log, "a"}, b{&log, "b"};
    event.Subscribe(BasicDelegate::Of<&Listener::Hear>(&a));
    event.Subscribe(BasicDelegate::Of<&Listener::Hear>(&b));
    event.Subscribe(BasicDelegate::Of<&Listener::Hear>(&a));
    event.Send();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a"}));

    // One unsubscribe removes the last occurrence only.
    log.clear();
    event.Unsubscribe(BasicDelegate::Of<&Listener::Hear>(&a));
    event.Send();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
}

TEST_F(EventsTest, EqualityIsByTargetAndOperation) {
    Listener a{&log, "a"}, b{&log, "b"};
    event.Subscribe(BasicDelegate::Of<&Listener::Hear>(&a));
    // Same target, other operation; same operation, other target: neither is subscribed.
    event.Unsubscribe(BasicDelegate::Of<&Listener::HearAndLeave>(&a));
    // Unsubscribing a delegate that is not in the list changes nothing and raises no error.
    event.Unsubscribe(BasicDelegate::Of<&Listener::Hear>(&b));
    EXPECT_EQ(event.Count(), 1u);
    EXPECT_EQ(BasicDelegate::Of<&Listener::Hear>(&a), BasicDelegate::Of<&Listener::Hear>(&a));
    EXPECT_FALSE(BasicDelegate::Of<&Listener::Hear>(&a) == BasicDelegate::Of<&Listener::Hear>(&b));
}

TEST_F(EventsTest, ChangesDuringASendCountFromTheNextSend) {
    Listener leaver{&log, "leaver"}, remover{&log, "remover"}, removed{&log, "removed"}, inviter{&log, "inviter"},
        guest{&log, "guest"};
    for (Listener* l : {&leaver, &remover, &removed, &inviter, &guest}) l->event = &event;
    remover.other = &removed;
    inviter.other = &guest;
    event.Subscribe(BasicDelegate::Of<&Listener::HearAndLeave>(&leaver));
    event.Subscribe(BasicDelegate::Of<&Listener::HearAndRemoveOther>(&remover));
    event.Subscribe(BasicDelegate::Of<&Listener::Hear>(&removed));
    event.Subscribe(BasicDelegate::Of<&Listener::HearAndInvite>(&inviter));
    // The first Send works from the list as it stood at the start: removed is still called
    // although remover has just taken it out, and guest, added during the call, is not.
    event.Send();
    EXPECT_EQ(log, (std::vector<std::string>{"leaver", "remover", "removed", "inviter"}));
    log.clear();
    event.Send();
    // The list is now remover, inviter, guest. In this Send remover's unsubscribe finds nothing,
    // and inviter adds guest a second time, which only a third Send would call.
    EXPECT_EQ(log, (std::vector<std::string>{"remover", "inviter", "guest"}));
}

TEST_F(EventsTest, SubscriptionsFromManyThreadsAreAllKept) {
    constexpr int THREADS = 8, EACH = 500;
    // The vector has its full size before any thread starts and never grows, so the addresses
    // bound into the delegates stay valid.
    std::vector<Listener> listeners(THREADS, Listener{&log, "x"});
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < EACH; ++i)
                event.Subscribe(BasicDelegate::Of<&Listener::Hear>(&listeners[static_cast<size_t>(t)]));
            // Each thread removes only its own delegate, after all its subscribes, so there is
            // always one to find. It leaves 500 - 250 = 250, and eight threads leave 2000. Nothing
            // is sent, so the unguarded log is never touched.
            for (int i = 0; i < EACH / 2; ++i)
                event.Unsubscribe(BasicDelegate::Of<&Listener::Hear>(&listeners[static_cast<size_t>(t)]));
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(event.Count(), static_cast<size_t>(THREADS * EACH / 2));
}

TEST(Ordinal, EndingsFollowTheLastTwoDigits) {
    // 11, 12, 13, 111 and 1013 take "th" in spite of their last digit, while 21, 22 and 101 follow
    // it. Zero and negative positions take "th" as well.
    const std::pair<int, const char*> cases[] = {
        {1, "Place: 1st"},     {2, "Place: 2nd"},   {3, "Place: 3rd"},   {4, "Place: 4th"},     {11, "Place: 11th"},
        {12, "Place: 12th"},   {13, "Place: 13th"}, {21, "Place: 21st"}, {22, "Place: 22nd"},   {101, "Place: 101st"},
        {111, "Place: 111th"}, {0, "Place: 0th"},   {-1, "Place: -1th"}, {-11, "Place: -11th"}, {1013, "Place: 1013th"},
    };
    for (const auto& [position, text] : cases) EXPECT_EQ(Helpers::GetOrdinalPosition(position, "", "Place: "), text);
    // The second argument goes between the number and its ending, and the third goes in front.
    EXPECT_EQ(Helpers::GetOrdinalPosition(2, "x", "P"), "P2xnd");
}

}  // namespace
