/*
 * Drives on-screen counters that run towards a target instead of jumping to it. Change events
 * reach SetValue, which stores the target and picks the number to start from; an endless routine
 * started in Awake then moves the shown value closer at each delay. The text counters do this in
 * whole numbers through CountStep, while the experience bar has its own float version and a
 * level-up sequence on top. Handlers are subscribed in Awake and must be removed in OnDestroy,
 * since their delegates are bound to the widget.
 */
#include "progression/CounterWidgets.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "progression/Experience.h"
#include "progression/ResourcesManager.h"
#include "progression/SimpleBank.h"

namespace VNGameplay {

namespace {
// The engine's approximate float comparison.
bool Approximately(float a, float b) {
    // The tolerance is a millionth of the larger magnitude, but at least eight float epsilons
    // (about 9.5e-7), so values near zero can still compare equal.
    return std::abs(b - a) <
           std::max(1e-6f * std::max(std::abs(a), std::abs(b)), std::numeric_limits<float>::epsilon() * 8.0f);
}
}  // namespace

std::string FormatGrouped(int64_t value) {
    // Through the unsigned magnitude, so the most negative value has one too.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits left are a multiple of three: for 1234567 that is
        // before index 1 (six left) and index 4 (three left). The i > 0 test keeps 123 from
        // starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return value < 0 ? "-" + out : out;
}

// Moves by 1/interpSpeed of the remaining distance, so the steps shrink on the way. From 0 to 10
// at speed 4 the numbers are 2, 4, 5, 6, 7, 8, 9, 10.
int64_t CountStep(int64_t shown, int64_t target, int32_t interpSpeed) {
    if (shown == target) return shown;
    int64_t difference = SaturatingSub(target, shown);
    int64_t step = interpSpeed == 0 ? 0 : difference / interpSpeed;
    // Integer division gives 0 once the distance is smaller than the speed; a step of one in the
    // right direction makes sure the count still arrives. A speed of 0 counts by ones throughout.
    if (step == 0) step = difference > 0 ? 1 : -1;
    return SaturatingAdd(shown, step);
}

void TextCounter::Show(int64_t number) const {
    if (engine::Text* label = Label()) label->text = Prefix() + FormatGrouped(number) + Suffix();
}

// Without animation, target and shown number become equal and the routine has nothing to do.
// Repeating the current target lets a running count carry on. A new target restarts from the old
// one: with 40 shown on the way to 100, a new 150 shows 100 and counts on from there.
void TextCounter::SetValue(int64_t newValue, bool animate) {
    int64_t shown;
    if (!animate) {
        m_followValue = newValue;
        shown = newValue;
    } else if (newValue == m_value) {
        shown = m_followValue;
    } else {
        m_followValue = m_value;
        shown = m_value;
    }
    // Stored only now, because the branches above still need the previous target.
    m_value = newValue;
    Show(shown);
}

engine::Routine TextCounter::Count() {
    // Keeps looping after the target is reached, so SetValue never has to start a routine; the
    // next pass picks up the new target.
    for (;;) {
        if (m_followValue != m_value) {
            m_followValue = CountStep(m_followValue, m_value, m_valueInterpSpeed);
            Show(m_followValue);
        }
        co_await engine::WaitSeconds{m_valueDelay};
    }
}

void CoinWidget::Reflect(engine::Reflector<CoinWidget>& r) {
    r.Field("m_currentMoney", &CoinWidget::m_currentMoney)
        .Field("m_currencySuffix", &CoinWidget::m_currencySuffix)
        .Field("m_currencyPrefix", &CoinWidget::m_currencyPrefix)
        .Field("m_valueInterpSpeed", &CoinWidget::m_valueInterpSpeed)
        .Field("m_valueDelay", &CoinWidget::m_valueDelay);
}

void CoinWidget::Awake() {
    SimpleBank::MoneyValueChanged.Subscribe(SimpleBank::LongDelegate::Of<&CoinWidget::HandleMoneyEarned>(this));
    SetMoneyText();
    StartRoutine(Count());
}

void CoinWidget::OnDestroy() {
    SimpleBank::MoneyValueChanged.Unsubscribe(SimpleBank::LongDelegate::Of<&CoinWidget::HandleMoneyEarned>(this));
}

void CoinWidget::SetMoneyText() {
    // Without a bank the label keeps the text it has.
    if (SimpleBank* bank = SimpleBank::Instance()) SetValue(bank->Money(), false);
}

void ResourcesWidget::Reflect(engine::Reflector<ResourcesWidget>& r) {
    r.Field("m_currentValue", &ResourcesWidget::m_currentValue)
        .Field("m_resource", &ResourcesWidget::m_resource)
        .Field("m_resourceSuffix", &ResourcesWidget::m_resourceSuffix)
        .Field("m_resourcePrefix", &ResourcesWidget::m_resourcePrefix)
        .Field("m_valueInterpSpeed", &ResourcesWidget::m_valueInterpSpeed)
        .Field("m_valueDelay", &ResourcesWidget::m_valueDelay);
}

void ResourcesWidget::Awake() {
    ResourcesManager::ResourceValueChanged.Subscribe(
        ResourcesManager::StringLongDelegate::Of<&ResourcesWidget::HandleResourceChanged>(this));
    Init();
    StartRoutine(Count());
}

void ResourcesWidget::OnDestroy() {
    ResourcesManager::ResourceValueChanged.Unsubscribe(
        ResourcesManager::StringLongDelegate::Of<&ResourcesWidget::HandleResourceChanged>(this));
}

void ResourcesWidget::Init() {
    ResourcesManager* manager = ResourcesManager::Instance();
    if (!manager) return;
    m_value = manager->GetResource(m_resource);
    SetValue(m_value, false);
}

void ResourcesWidget::HandleResourceChanged(const std::string& resource, int64_t newAmmount) {
    // The event reports changes by resource name, so those of other resources are dropped here.
    if (resource == m_resource) SetValue(newAmmount, true);
}

void ExperienceWidget::Reflect(engine::Reflector<ExperienceWidget>& r) {
    r.Field("m_levelText", &ExperienceWidget::m_levelText)
        .Field("m_nextLevelText", &ExperienceWidget::m_nextLevelText)
        .Field("m_progressImage", &ExperienceWidget::m_progressImage)
        .Field("m_levelUpTag", &ExperienceWidget::m_levelUpTag)
        .Field("m_suffix", &ExperienceWidget::m_suffix)
        .Field("m_prefix", &ExperienceWidget::m_prefix)
        .Field("m_valueInterpSpeed", &ExperienceWidget::m_valueInterpSpeed)
        .Field("m_valueDelay", &ExperienceWidget::m_valueDelay)
        .Field("m_stepValue", &ExperienceWidget::m_stepValue);
}

void ExperienceWidget::Awake() {
    ExperienceManager::XPChanged.Subscribe(
        ExperienceManager::FloatDelegate::Of<&ExperienceWidget::HandleXPChanged>(this));
    ExperienceManager::LevelUp.Subscribe(ExperienceManager::IntDelegate::Of<&ExperienceWidget::HandleLevelUp>(this));
    Init();
    StartRoutine(TransitionXPBar());
}

void ExperienceWidget::OnDestroy() {
    ExperienceManager::XPChanged.Unsubscribe(
        ExperienceManager::FloatDelegate::Of<&ExperienceWidget::HandleXPChanged>(this));
    ExperienceManager::LevelUp.Unsubscribe(ExperienceManager::IntDelegate::Of<&ExperienceWidget::HandleLevelUp>(this));
}

// Takes level and fill straight from the manager with no animation. HandleLevelUp runs it too, so
// a plain level-up event makes the bar jump.
void ExperienceWidget::Init() {
    ExperienceManager* manager = ExperienceManager::Instance();
    if (!manager) return;
    ShowLevel(manager->Level());
    float v = manager->CurrentXPNormalized();
    m_value = v;
    SetValue(v, false);
}

void ExperienceWidget::ShowLevel(int level) const {
    // Levels count from zero but are shown from one: level 0 reads 1 here and 2 as the next level.
    if (m_levelText) m_levelText->text = m_prefix + " " + std::to_string(level + 1) + " " + m_suffix;
    if (m_nextLevelText) m_nextLevelText->text = m_prefix + " " + std::to_string(level + 2) + " " + m_suffix;
}

void ExperienceWidget::PlayLevelUp(int fromLevel, float fromValue) {
    ShowLevel(fromLevel);
    // Sets the target as well as the shown fill, because the animated call after it starts from
    // the previous target. With `fromValue` 0.7 the bar runs from 0.7 to 1; without this line it
    // would start from whatever target was set before.
    SetValue(fromValue, false);
    SetValue(1.0f, true);
    StartRoutine(LevelUpSteps());
}

engine::Routine ExperienceWidget::LevelUpSteps() {
    while (!Approximately(m_followValue, 1.0f)) co_await engine::NextFrame{};
    if (m_levelUpTag) m_levelUpTag->SetActive(true);
    // The full bar stays a moment under its tag before the new level's begins.
    co_await engine::WaitRealSeconds{LEVEL_UP_HOLD_SECONDS};
    // Fetched after the waits, so the level and XP shown are those of this moment and not of when
    // the sequence began.
    ExperienceManager* manager = ExperienceManager::Instance();
    if (!manager) co_return;
    ShowLevel(manager->Level());
    // Empties the bar first, so that the animated call fills the new level from 0 and not from the
    // full bar's 1.
    SetValue(0.0f, false);
    SetValue(manager->CurrentXPNormalized(), true);
}

void ExperienceWidget::ShowFill(float value) const {
    if (m_progressImage) m_progressImage->SetFillAmount(value);
}

// Follows the same rule as the text counters, with an approximate comparison so that rounding
// noise in the XP does not restart the fill.
void ExperienceWidget::SetValue(float newValue, bool animate) {
    if (!animate)
        m_followValue = newValue;
    else if (!Approximately(newValue, m_value))
        m_followValue = m_value;
    m_value = newValue;
    ShowFill(m_followValue);
}

engine::Routine ExperienceWidget::TransitionXPBar() {
    for (;;) {
        float difference = m_value - m_followValue;
        // A negative difference is also below the step, so a falling value is shown at once and
        // only a rising one is animated.
        if (Approximately(m_followValue, m_value) || difference < m_stepValue) {
            m_followValue = m_value;
        } else {
            float increment = m_valueInterpSpeed == 0 ? 0.0f : difference / static_cast<float>(m_valueInterpSpeed);
            // From 0.7 to 1 at speed 4 the first increment is 0.075. Once less than 0.08 remains,
            // a quarter of it is below the 0.02 step and the step takes over; it cannot overshoot,
            // since at least one step remains in this branch.
            if (increment < m_stepValue) increment = m_stepValue;
            m_followValue += increment;
        }
        ShowFill(m_followValue);
        co_await engine::WaitSeconds{m_valueDelay};
    }
}

}  // namespace VNGameplay
