#pragma once
// GameplayEvents: the race's publish/subscribe hub of parameterless events.
//
// Each event holds an immutable list of listeners. Subscribe and unsubscribe build a new list
// and install it with a compare-and-swap, retrying until it sticks, so they are lock-free and
// safe from any thread. A send takes the list once and calls every listener in it, in
// subscription order, before it returns: a listener added or removed during a send counts from
// the next send, and everyone subscribed when the send began is called.
#include <atomic>
#include <memory>
#include <vector>

#include "core/AtomicSharedPtr.h"
#include "core/BasicDelegate.h"

class GameEvent {
public:
    using List = std::vector<BasicDelegate>;

    // Appends; the same listener may be subscribed more than once.
    void Subscribe(const BasicDelegate& listener);
    // Removes the last occurrence of an equal listener; no change if there is none.
    void Unsubscribe(const BasicDelegate& listener);
    // Calls every listener of the current list; nothing when it is empty.
    void Send() const;
    std::shared_ptr<const List> Listeners() const { return m_listeners.load(); }
    size_t Count() const;
    // Drops every listener (a new run starting in the same process).
    void Clear() { m_listeners.store(nullptr); }

private:
    VNCore::AtomicSharedPtr<const List> m_listeners;
};

struct GameplayEvents {
    static inline GameEvent RaceCountdownEvent;
    static inline GameEvent RaceStartedEvent;
    static inline GameEvent UpdatePlaceEvent;
    static inline GameEvent PhotoFinishEvent;
    static inline GameEvent DisableFTUEEvent;
    static inline GameEvent FTUE_AvoidObstacleEvent;
    static inline GameEvent FTUE_BumpEnemyEvent;
    static inline GameEvent LevelComplete;
    static inline GameEvent GameOver;
    static inline GameEvent RestartedGame;
    static inline GameEvent GameStarted;
    static inline GameEvent DummyEvent;
    // The screens follow these (ui/ listens): the race and its runners say what happened, and
    // never reach up to the screens themselves.
    static inline GameEvent GameSceneReady;          // the race's manager is set up, before its first level
    static inline GameEvent LevelBuilt;              // a level's runners and obstacles stand on their chunks
    static inline GameEvent GameOverScreenDue;       // the player's crash has played out
    static inline GameEvent LevelCompleteScreenDue;  // the player's finish has played out
    // The player's runner has just thrown an opponent off the track, from the side or from
    // behind (not one thrown by another opponent): for what is only shown or heard.
    static inline GameEvent OpponentShoved;

    static void SendRaceCountdownEvent() { RaceCountdownEvent.Send(); }
    static void SendRaceStartedEvent() { RaceStartedEvent.Send(); }
    static void SendUpdatePlaceEvent() { UpdatePlaceEvent.Send(); }
    static void SendPhotoFinishEvent() { PhotoFinishEvent.Send(); }
    static void SendDisableFTUEEvent() { DisableFTUEEvent.Send(); }
    static void SendFTUE_AvoidObstacleEvent() { FTUE_AvoidObstacleEvent.Send(); }
    static void SendFTUE_BumpEnemyEvent() { FTUE_BumpEnemyEvent.Send(); }
    static void SendLevelCompleteEvent() { LevelComplete.Send(); }
    static void SendGameOverEvent() { GameOver.Send(); }
    static void SendRestartGameEvent() { RestartedGame.Send(); }
    static void SendGameStartedEvent() { GameStarted.Send(); }
    static void SendDummyEvent() { DummyEvent.Send(); }
    static void SendGameSceneReadyEvent() { GameSceneReady.Send(); }
    static void SendLevelBuiltEvent() { LevelBuilt.Send(); }
    static void SendGameOverScreenDueEvent() { GameOverScreenDue.Send(); }
    static void SendLevelCompleteScreenDueEvent() { LevelCompleteScreenDue.Send(); }
    static void SendOpponentShovedEvent() { OpponentShoved.Send(); }
};
