#include "race/RaceRecorder.h"

#include "core/GameplayEvents.h"
#include "core/StoredKeys.h"
#include "core/Tessary.h"
#include "platform/input/Controls.h"
#include "platform/loop/Engine.h"
#include "race/GameManager.h"

void RaceRecorder::Init() {
    GameplayEvents::LevelComplete.Subscribe(BasicDelegate::Of<&RaceRecorder::GameplayEvents_LevelComplete>(this));
    GameplayEvents::GameOver.Subscribe(BasicDelegate::Of<&RaceRecorder::GameplayEvents_GameOver>(this));
    GameplayEvents::RaceCountdownEvent.Subscribe(
        BasicDelegate::Of<&RaceRecorder::GameplayEvents_RaceCountdownEvent>(this));
}

void RaceRecorder::OnDestroy() {
    GameplayEvents::LevelComplete.Unsubscribe(BasicDelegate::Of<&RaceRecorder::GameplayEvents_LevelComplete>(this));
    GameplayEvents::GameOver.Unsubscribe(BasicDelegate::Of<&RaceRecorder::GameplayEvents_GameOver>(this));
    GameplayEvents::RaceCountdownEvent.Unsubscribe(
        BasicDelegate::Of<&RaceRecorder::GameplayEvents_RaceCountdownEvent>(this));
    MonoSingleton<RaceRecorder>::OnDestroy();
}

namespace {
struct LessonKey {
    uint8_t bit;
    const char* key;
};
constexpr LessonKey LESSON_KEYS[] = {{SharedRace::CHANGED_LANES, StoredKeys::CHANGED_LANES},
                                     {SharedRace::AVOIDED_OBSTACLES, StoredKeys::AVOIDED_OBSTACLES},
                                     {SharedRace::BUMPED_AI, StoredKeys::BUMPED_AI}};
}  // namespace

uint8_t RaceRecorder::StoredLessons() {
    uint8_t lessons = 0;
    for (const LessonKey& lesson : LESSON_KEYS)
        if (VNCore::Varnel::GetBool(lesson.key)) lessons |= lesson.bit;
    return lessons;
}

void RaceRecorder::StoreLessons(uint8_t lessons) {
    for (const LessonKey& lesson : LESSON_KEYS) VNCore::Varnel::SetBool(lesson.key, (lessons & lesson.bit) != 0);
}

void RaceRecorder::BuildBegan() {
    engine::Random& random = engine::Rng();
    m_building = SharedRace{};
    m_building.version = LANERUSH_VERSION;
    m_building.seed = random.LastSeed();
    m_building.draws = random.Draws();
    const GameManager* game = GameManager::InstanceIfAny();
    if (game && game->OneOff() && game->OneOff()->day >= 0) {
        m_building.kind = SharedRace::Kind::Daily;
        m_building.day = game->OneOff()->day;
    }
}

void RaceRecorder::LevelBuilt(bool fromStartScreen) {
    m_race = m_building;
    // The race's taps are about a minute's worth: room for them now keeps the race's frames
    // free of allocations.
    m_race.taps.reserve(512);
    if (const GameManager* game = GameManager::InstanceIfAny()) m_race.level = game->LevelBeingRaced();
    m_race.lessons = StoredLessons();
    m_builtFrame = GetEngine().GetTime().FrameCount();
    m_fromStartScreen = fromStartScreen;
    m_over = false;
}

int RaceRecorder::FrameInRace() const {
    return GetEngine().GetTime().FrameCount() - m_builtFrame;
}

void RaceRecorder::StartPressed() {
    if (m_builtFrame < 0 || m_over || !m_fromStartScreen || m_race.startPress > 0) return;
    const int frame = FrameInRace();
    if (frame > 0 && frame <= ShareCode::MAX_FRAME) m_race.startPress = frame;
}

// A countdown with no start press went past the start screen (a replayed retry puts the
// gameplay screen up at once): from here every tap is the race's.
void RaceRecorder::GameplayEvents_RaceCountdownEvent() {
    if (m_race.startPress == 0) m_fromStartScreen = false;
}

void RaceRecorder::Update() {
    if (m_builtFrame < 0 || m_over) return;
    const engine::Controls& controls = GetEngine().GetControls();
    if (!controls.GetPointerUp() || controls.IsButtonTap()) return;
    const int frame = FrameInRace();
    // Under the start screen a tap is the race's only once the race has been started: the one
    // that starts it (off the buttons) is the start press, whichever of the two is heard first.
    if (m_fromStartScreen && (m_race.startPress == 0 || frame <= m_race.startPress)) return;
    if (frame > 0 && frame <= ShareCode::MAX_FRAME && m_race.taps.size() < ShareCode::MAX_TAPS &&
        (m_race.taps.empty() || m_race.taps.back() < frame))
        m_race.taps.push_back(frame);
}

std::string RaceRecorder::Code() const {
    return m_builtFrame < 0 ? std::string() : ShareCode::Encode(m_race);
}
