/*
 * Drives small UI behaviours frame by frame and converts positions between world, viewport, screen
 * and canvas space. The timer advances in Update, rewrites its label when the whole second changes
 * and fires timed actions from a list that Awake has sorted. The text writer types its message
 * through one routine, which each new text or finish request stops first. Touch areas turn pointer
 * presses into their own down and up calls, while the listeners for input events sit in one list
 * shared by all areas. The conversions meet in viewport space, where 0 to 1 spans the view, and
 * treat the canvas centre as its origin.
 */
#include "ui/UIUtilities.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio/AudioManager.h"
#include "core/Tessary.h"
#include "platform/loop/Engine.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/object/World.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace VNGameplay {

// ---- TimerWidget -----------------------------------------------------------------------

void TimerWidget::Reflect(engine::Reflector<TimerWidget>& r) {
    r.Field("m_display", &TimerWidget::m_display)
        .Field("m_displayFormat", &TimerWidget::m_displayFormat)
        .Field("m_timeActions", &TimerWidget::m_timeActions)
        .Field("m_countDown", &TimerWidget::m_countDown);
    r.Operation("StartTimer", &TimerWidget::StartTimer)
        .Operation("ResumeTimer", &TimerWidget::ResumeTimer)
        .Operation("PauseTimer", &TimerWidget::PauseTimer)
        .Operation("Reset", &TimerWidget::Reset);
}

void TimerWidget::Awake() {
    // Update relies on this order, largest time first: a countdown takes actions from the front
    // and a count up takes them from the back.
    std::stable_sort(m_timeActions.begin(), m_timeActions.end(),
                     [](const TimeAction& a, const TimeAction& b) { return a.time > b.time; });
}

void TimerWidget::StartTimer() {
    m_timer = 0.0f;
    m_running = true;
    // StartCountDown leaves the flag set, so it is cleared here; otherwise a widget used for a
    // countdown before would subtract from zero and finish at once.
    m_countDown = false;
}

void TimerWidget::StartCountDown(float seconds, std::function<void()> callback) {
    m_time = seconds;
    m_timer = seconds;
    m_running = true;
    m_countDown = true;
    // The callback belongs to this countdown and replaces the one before it, so a countdown that
    // is restarted early never calls its first callback.
    m_countDownFinishedCallback = std::move(callback);
}

std::string TimerWidget::FormatTime(float seconds, Format format) {
    // Floor rounds down below zero too, so -0.5 gives -1 where a plain cast would give 0.
    const int s = static_cast<int>(std::floor(seconds));
    char buffer[24];
    switch (format) {
        case Format::SECONDS_PLUS_1:
            // With 2.4 seconds left this shows 3, and with 0.4 left it shows 1.
            std::snprintf(buffer, sizeof buffer, "%d", s + 1);
            break;
        case Format::SECONDS:
            std::snprintf(buffer, sizeof buffer, "%d", s);
            break;
        case Format::MINUTES_SECONDS: {
            const int minutes = static_cast<int>(std::floor(seconds / 60.0f));
            // The second remainder keeps the result within 0 to 59 for negative input as well.
            // 125.7 seconds gives 2 minutes and a rest of 5, written "02:05".
            const int rest = ((s % 60) + 60) % 60;
            std::snprintf(buffer, sizeof buffer, "%02d:%02d", minutes, rest);
            break;
        }
    }
    return buffer;
}

void TimerWidget::Show() {
    engine::Text* display = m_display.Get();
    if (!display) return;
    // 4.9 and 4.1 both give 4, so the label is left alone between them, unless something has
    // emptied it.
    const int s = static_cast<int>(std::floor(m_timer));
    // The label changes once a second: writing it only then keeps a racing frame free of work.
    if (s == m_shownSecond && !display->text.empty()) return;
    m_shownSecond = s;
    display->text = FormatTime(m_timer, m_displayFormat);
}

void TimerWidget::Update() {
    if (!m_running) return;
    const float dt = GetEngine().GetTime().DeltaTime();
    if (m_countDown) {
        m_timer -= dt;
        if (m_timer <= 0.0f) {
            // The count is clamped and stopped before the callback runs. If the timer were stopped
            // afterwards, a countdown started by the callback would be stopped with it.
            m_timer = 0.0f;
            m_running = false;
            if (m_countDownFinishedCallback) {
                // It may start the timer again, replacing itself.
                auto callback = m_countDownFinishedCallback;
                callback();
            }
        }
    } else {
        m_timer += dt;
    }
    // Read after the callback, so a countdown restarted there shows its new time in this same
    // frame.
    const int s = static_cast<int>(std::floor(m_timer));
    Show();
    // At most one action fires per change of the whole second. Of two actions set to 3 in a
    // countdown, the first fires at 3 and the other when the count reaches 2.
    if (!m_timeActions.empty() && s != m_lastSecond) {
        // Counting down, the largest time comes first and fires once the count is at or below
        // it; counting up, the smallest comes first and fires once the count has reached it.
        if (m_countDown) {
            if (m_timeActions.front().time >= s) {
                // The action is moved out and erased before it is invoked, so the list is already
                // consistent if the action reaches back into this widget.
                TimeAction action = std::move(m_timeActions.front());
                m_timeActions.erase(m_timeActions.begin());
                engine::InvokeAll(action.action);
            }
        } else if (m_timeActions.back().time <= s) {
            TimeAction action = std::move(m_timeActions.back());
            m_timeActions.pop_back();
            engine::InvokeAll(action.action);
        }
    }
    m_lastSecond = s;
}

// ---- TextWriter ------------------------------------------------------------------------

void TextWriter::Reflect(engine::Reflector<TextWriter>& r) {
    r.Field("m_letterPause", &TextWriter::m_letterPause)
        .Field("m_message", &TextWriter::m_message)
        .Field("m_textComp", &TextWriter::m_textComp)
        .Field("m_sound", &TextWriter::m_sound)
        .Field("m_unscaledTime", &TextWriter::m_unscaledTime)
        .Field("m_typeOnEnable", &TextWriter::m_typeOnEnable);
    r.Operation("FinishMessage", &TextWriter::FinishMessage).Operation("ClearMessage", &TextWriter::ClearMessage);
}

void TextWriter::Awake() {
    // The label has to be found before the next step, which reads its text.
    if (!m_textComp) m_textComp = GetComponent<engine::Text>();
    // A label that types itself keeps the text it was made with as its message.
    if (m_typeOnEnable && m_message.empty() && m_textComp) m_message = m_textComp->text;
}

void TextWriter::OnEnable() {
    if (m_typeOnEnable) SetText(m_message, nullptr);
}

void TextWriter::SetText(const std::string& text, std::function<void()> callback) {
    // Stopping the earlier routine keeps two of them from adding letters to one label. The
    // callback of the stopped text is never called.
    StopAllRoutines();
    if (engine::Text* label = m_textComp.Get()) label->text.clear();
    m_message = text;
    StartRoutine(TypeText(std::move(callback)));
}

void TextWriter::FinishMessage() {
    // The routine ends before its last step, so the callback given to SetText does not run when
    // the message is finished this way.
    StopAllRoutines();
    if (engine::Text* label = m_textComp.Get()) label->text = m_message;
}

void TextWriter::ClearMessage() {
    // Only the label is emptied; m_message stays, and a later FinishMessage still writes it in
    // full.
    if (engine::Text* label = m_textComp.Get()) label->text.clear();
}

namespace {
// The message's characters, one UTF-8 sequence each, so a letter is never typed in halves.
std::vector<std::string> Characters(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the length: 0xC3 shifted right by 5 is 6, so that
        // character takes two bytes. A byte that cannot lead a sequence is taken alone.
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
        // A sequence cut off by the end of the text is shortened to what is left. The length stays
        // at least 1, so the loop always advances.
        length = std::min(length, text.size() - i);
        out.push_back(text.substr(i, length));
        i += length;
    }
    return out;
}
}  // namespace

engine::Routine TextWriter::TypeText(std::function<void()> callback) {
    // The characters are split once, at the start, so a change to m_message while typing does not
    // disturb the indices.
    const std::vector<std::string> chars = Characters(m_message);
    const size_t n = chars.size();
    for (size_t i = 0;; ++i) {
        // The end is checked before a letter is typed: an empty message calls the callback without
        // waiting, and a longer one calls it after the pause that follows its last letter.
        if (i >= n) {
            if (callback) callback();
            co_return;
        }
        // The label is fetched again after every pause because it may be gone by then; typing then
        // ends without the callback.
        engine::Text* label = m_textComp.Get();
        if (!label) co_return;
        label->text += chars[i];
        // A whole single-letter tag ("<b>word</b>") appears in one step.
        if (chars[i] == "<" && label->richText && i + 2 < n && chars[i + 2] == ">") {
            const std::string& tag = chars[i + 1];
            for (size_t j = i + 2; j < n; ++j) {
                if (j + 3 < n && chars[j] == "<" && chars[j + 1] == "/" && chars[j + 2] == tag) {
                    // The "<" is already on the label, so copying starts one further. In
                    // "a<b>hi</b>" the tag opens at 1 and its close starts at 6, so 2 to 9 are
                    // added and typing goes on at 10. Without a matching close nothing is skipped,
                    // and the tag is typed letter by letter.
                    for (size_t k = i + 1; k <= j + 3; ++k) label->text += chars[k];
                    i = j + 3;
                    break;
                }
            }
        }
        if (m_sound) PlayTalkSound();
        m_sound = !m_sound;
        if (m_unscaledTime)
            co_await engine::WaitRealSeconds{m_letterPause};
        else
            co_await engine::WaitSeconds{m_letterPause};
    }
}

void TextWriter::PlayTalkSound() {
    // When s_talkSound is set it takes the place of the audio manager entirely.
    if (s_talkSound) {
        s_talkSound();
        return;
    }
    VNCore::Tessary::AudioAccess* audio = VNCore::Tessary::Instance().Audio();
    const VNAudio::AudioSoundList* sounds = audio ? audio->SoundList() : nullptr;
    // A one-shot on the effects channel: a clip played there would set the channel's volume to
    // its own and leave every later cue of the race that much quieter.
    if (sounds) audio->PlayOneShotSFX(sounds->Talk, 1.0f, VNAudio::AudioManager::CHANNEL_SFX, 1.0f);
}

// ---- TouchArea -------------------------------------------------------------------------

int TouchArea::Subscribe(InputEvent listener) {
    // Ids only count up, so one that was given back is not handed to a later listener while an old
    // holder may still use it.
    const int id = s_nextId++;
    s_input.emplace_back(id, std::move(listener));
    return id;
}

void TouchArea::Unsubscribe(int id) {
    std::erase_if(s_input, [id](const auto& entry) { return entry.first == id; });
}

void TouchArea::SendInputEvent(PressType press) {
    // A copy: a listener may subscribe or unsubscribe while it is told.
    const auto listeners = s_input;
    // Because a copy is walked, a listener removed during the round is still told this time, and
    // one added hears only the next event.
    for (const auto& [id, listener] : listeners)
        if (listener) listener(press);
}

void TouchArea::Update() {
    const engine::Controls& controls = GetEngine().GetControls();
    // The press is handled before the release, so a tap that goes down and up within one frame
    // gives both calls, in that order.
    if (controls.GetPointerDown() && engine::ScreenRect(GetGameObject()).Contains(controls.PointerPosition())) {
        m_pressed = true;
        OnPointerDown();
    }
    // The release belongs to the area that took the press, wherever the finger is by then.
    if (controls.GetPointerUp() && m_pressed) {
        m_pressed = false;
        OnPointerUp();
    }
}

// ---- conversions -----------------------------------------------------------------------

glm::vec2 InputExtension::unescaledMousePosition() {
    const glm::vec2 pointer = engine::Engine::Current().GetControls().PointerPosition();
    const float width = static_cast<float>(engine::Camera::ScreenSize().x);
    // Both axes are divided by the width, so equal distances stay equal. On a 1000 by 2000 screen
    // the pointer at (500, 1000) gives (0.5, 1.0).
    return width > 0.0f ? pointer / width : glm::vec2(0.0f);
}

glm::vec3 CanvasPositioningExtensions::ViewportToCanvasPosition(const engine::Canvas& canvas,
                                                                glm::vec3 viewportPosition) {
    const glm::vec2 size = canvas.Size();
    // On an 800 by 600 canvas the viewport point (1, 0) becomes (400, -300), and (0.5, 0.5)
    // becomes the origin. The depth is dropped.
    return {(viewportPosition.x - 0.5f) * size.x, (viewportPosition.y - 0.5f) * size.y, 0.0f};
}

namespace {
float Aspect(const engine::Camera& camera) {
    const glm::vec2 screen(engine::Camera::ScreenSize());
    // The camera's share of the screen counts, not the whole: half the width of 1920 by 1080 gives
    // 960 / 1080. A view without height falls back to 1.
    const engine::ViewportRect& rect = camera.Rect();
    const float h = screen.y * rect.height;
    return h > 0.0f ? screen.x * rect.width / h : 1.0f;
}

const engine::Camera* MainCamera() {
    if (!engine::Engine::HasCurrent()) return nullptr;
    return engine::Engine::Current().GetWorld().FindFirstComponent<engine::Camera>();
}
}  // namespace

glm::vec3 CanvasPositioningExtensions::WorldToViewportPoint(const engine::Camera& camera, glm::vec3 worldPosition) {
    const glm::vec4 clip = camera.Projection(Aspect(camera)) * camera.View() * glm::vec4(worldPosition, 1.0f);
    // With w near zero the division below would blow up, so such a point is reported at the view's
    // centre with depth 0.
    if (std::abs(clip.w) < 1e-9f) return {0.5f, 0.5f, 0.0f};
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    // Normalised coordinates run from -1 to 1, so an x of 0.5 becomes 0.75. The returned z is
    // clip.w, which is negative for a point behind a perspective camera.
    return {(ndc.x + 1.0f) * 0.5f, (ndc.y + 1.0f) * 0.5f, clip.w};
}

glm::vec3 CanvasPositioningExtensions::WorldToCanvasPosition(const engine::Canvas& canvas, glm::vec3 worldPosition,
                                                             const engine::Camera* camera) {
    if (!camera) camera = MainCamera();
    // With no camera given and none in the world, the result is the canvas centre.
    if (!camera) return glm::vec3(0.0f);
    return ViewportToCanvasPosition(canvas, WorldToViewportPoint(*camera, worldPosition));
}

glm::vec3 CanvasPositioningExtensions::ScreenToCanvasPosition(const engine::Canvas& canvas, glm::vec3 screenPosition) {
    const glm::vec2 screen(engine::Camera::ScreenSize());
    const glm::vec3 viewport(screen.x > 0 ? screenPosition.x / screen.x : 0.0f,
                             screen.y > 0 ? screenPosition.y / screen.y : 0.0f, 0.0f);
    // For a 1000 by 500 screen and an 800 by 400 canvas, the point (750, 250) is (0.75, 0.5) in
    // the viewport and (200, 0) on the canvas.
    return ViewportToCanvasPosition(canvas, viewport);
}

glm::vec3 CanvasPositioningExtensions::GetRandomVisableWorldPoint(float zPos) {
    engine::Random& random = engine::Rng();
    // Both values are drawn before the camera is looked up, so the shared random sequence moves on
    // by two whether or not there is a camera.
    const float rx = random.Value();
    const float ry = random.Value();
    const engine::Camera* camera = MainCamera();
    if (!camera) return {0.0f, 0.0f, zPos};
    // The ray through the viewport point, met with the plane z = zPos: a point that is seen
    // at that depth (the camera's own position when the ray runs along the plane).
    const glm::mat4 inverse = glm::inverse(camera->Projection(Aspect(*camera)) * camera->View());
    const glm::vec2 ndc(rx * 2.0f - 1.0f, ry * 2.0f - 1.0f);
    // The same view point is taken back to world space at both ends of the depth range, and the
    // two results span the ray.
    glm::vec4 nearPoint = inverse * glm::vec4(ndc, -1.0f, 1.0f);
    glm::vec4 farPoint = inverse * glm::vec4(ndc, 1.0f, 1.0f);
    const glm::vec3 a = glm::vec3(nearPoint) / nearPoint.w;
    const glm::vec3 b = glm::vec3(farPoint) / farPoint.w;
    const glm::vec3 direction = b - a;
    glm::vec3 p = camera->GetTransform().Position();
    // With a.z = -1, direction.z = -100 and zPos = -11 the factor is 0.1, a tenth of the way from
    // a to b.
    if (std::abs(direction.z) > 1e-6f) p = a + direction * ((zPos - a.z) / direction.z);
    return {p.x, p.y, zPos};
}

}  // namespace VNGameplay
