#pragma once
// Small reusable pieces for screens: a timer label that fires designer-bound calls at given
// seconds, typewriter text with a talking sound, a touch area that broadcasts presses, and
// class-wide conversions between pointer, screen, viewport, world and canvas positions.
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/content/OperationCall.h"
#include "platform/object/Component.h"
#include "platform/ui/Graphics.h"

namespace engine {
class Camera;
class Canvas;
}  // namespace engine

namespace VNGameplay {

class TimerWidget : public engine::Component {
public:
    enum class Format { MINUTES_SECONDS = 0, SECONDS = 1, SECONDS_PLUS_1 = 2 };
    struct TimeAction {
        int time = 0;  // whole seconds
        std::vector<engine::OperationCall> action;
        static void Reflect(engine::Reflector<TimeAction>& r) {
            r.Field("time", &TimeAction::time).Field("action", &TimeAction::action);
        }
    };

    void SetDisplay(engine::Text* display) { m_display = display; }
    bool IsRunning() const { return m_running; }
    float GetTime() const { return m_timer; }
    void StartTimer();
    void ResumeTimer() { m_running = true; }
    void PauseTimer() { m_running = false; }
    // A countdown ends (with its callback) at the next frame; a count-up goes back to the start
    // value of the last countdown. The running flag stays.
    void Reset() { m_timer = m_countDown ? 0.0f : m_time; }
    void StartCountDown(float seconds, std::function<void()> callback);
    void AddTime(float seconds) { m_timer += seconds; }
    size_t PendingActions() const { return m_timeActions.size(); }

    void Awake() override;
    void Update() override;
    static void Reflect(engine::Reflector<TimerWidget>& r);

    // "02:05" for 125.4 s with MINUTES_SECONDS; whole seconds (plus 1) for the others.
    static std::string FormatTime(float seconds, Format format);

private:
    void Show();

    engine::Ref<engine::Text> m_display;
    Format m_displayFormat = Format::MINUTES_SECONDS;
    std::vector<TimeAction> m_timeActions;
    float m_timer = 0.0f;
    bool m_running = false;
    bool m_countDown = false;
    float m_time = 0.0f;
    int m_lastSecond = -1;
    std::function<void()> m_countDownFinishedCallback;
    int m_shownSecond = -1;  // what the label reads now, so it is written only when it changes
};

class TextWriter : public engine::Component {
public:
    void SetText(const std::string& text, std::function<void()> callback);
    // Shows the whole message at once; the interrupted typing's callback is not called.
    void FinishMessage();
    // Empties the label; typing in progress goes on appending to it.
    void ClearMessage();
    const std::string& Message() const { return m_message; }

    // The talking sound plays on every second typed step: the sound list's "Talk" entry through
    // the audio facade (silent before audio starts or without a clip), or what is set here
    // instead (null: the facade again).
    static void SetTalkSound(std::function<void()> play) { s_talkSound = std::move(play); }

    void Awake() override;
    void OnEnable() override;
    static void Reflect(engine::Reflector<TextWriter>& r);

private:
    engine::Routine TypeText(std::function<void()> callback);
    static void PlayTalkSound();

    float m_letterPause = 0.015f;
    std::string m_message;
    engine::Ref<engine::Text> m_textComp;
    bool m_sound = false;
    // Types on unscaled time, for labels shown while the game is paused (the tutorial).
    bool m_unscaledTime = false;
    // Types the label's own text when the object is shown.
    bool m_typeOnEnable = false;
    static inline std::function<void()> s_talkSound;
};

class TouchArea : public engine::Component {
public:
    enum class PressType { DOWN = 0, UP = 1 };
    using InputEvent = std::function<void(PressType)>;

    // Class-wide: every touch area's presses reach every subscriber. Subscribe returns the id
    // that Unsubscribe takes.
    static int Subscribe(InputEvent listener);
    static void Unsubscribe(int id);
    static void SendInputEvent(PressType press);

    virtual void OnPointerDown() { SendInputEvent(PressType::DOWN); }
    virtual void OnPointerUp() { SendInputEvent(PressType::UP); }

    void Update() override;
    void OnDisable() override { m_pressed = false; }
    static void Reflect(engine::Reflector<TouchArea>&) {}

private:
    bool m_pressed = false;
    static inline std::vector<std::pair<int, InputEvent>> s_input;
    static inline int s_nextId = 1;
};

struct InputExtension {
    // The pointer in screen pixels divided by the screen width (both coordinates, so y ends
    // at height ÷ width).
    static glm::vec2 unescaledMousePosition();
};

struct CanvasPositioningExtensions {
    // Relative to the canvas centre, in canvas units.
    static glm::vec3 ViewportToCanvasPosition(const engine::Canvas& canvas, glm::vec3 viewportPosition);
    // With no camera, the first enabled one of the world (the one drawn); the origin when there is none.
    static glm::vec3 WorldToCanvasPosition(const engine::Canvas& canvas, glm::vec3 worldPosition,
                                           const engine::Camera* camera = nullptr);
    static glm::vec3 ScreenToCanvasPosition(const engine::Canvas& canvas, glm::vec3 screenPosition);
    // A random point seen by the main camera, on the plane z = zPos.
    static glm::vec3 GetRandomVisableWorldPoint(float zPos);

    // The camera's viewport position of a world point (z: the distance in front of it).
    static glm::vec3 WorldToViewportPoint(const engine::Camera& camera, glm::vec3 worldPosition);
};

struct MathHelper {
    static float MapFloatUnclamped(float value, float inMin, float inMax, float outMin, float outMax) {
        return (value - inMin) * (outMax - outMin) / (inMax - inMin) + outMin;
    }
    static float MapFloatClamped(float value, float inMin, float inMax, float outMin, float outMax) {
        const float v = MapFloatUnclamped(value, inMin, inMax, outMin, outMax);
        if (v < outMin) return outMin;
        if (v > outMax) return outMax;
        return v;
    }
};

}  // namespace VNGameplay

template <>
struct engine::EnumTraits<VNGameplay::TimerWidget::Format> {
    static std::span<const std::pair<std::string_view, VNGameplay::TimerWidget::Format>> Entries() {
        using F = VNGameplay::TimerWidget::Format;
        static constexpr std::pair<std::string_view, F> entries[] = {
            {"MINUTES_SECONDS", F::MINUTES_SECONDS}, {"SECONDS", F::SECONDS}, {"SECONDS_PLUS_1", F::SECONDS_PLUS_1}};
        return entries;
    }
};
