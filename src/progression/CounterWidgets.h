#pragma once
// Widgets that show the bank balance, one named resource, and the experience level with its
// XP bar, counting every change up or down in shrinking steps. A count always starts from the
// previous target, never from an unfinished intermediate number.
#include <cstdint>
#include <string>

#include "platform/content/Reflection.h"
#include "platform/object/Component.h"
#include "platform/ui/Graphics.h"

namespace VNGameplay {

// "1,234,567": the number with its thousands grouped by commas, a minus sign for negatives.
std::string FormatGrouped(int64_t value);

// The next number a text counter shows on its way from `shown` to `target`.
int64_t CountStep(int64_t shown, int64_t target, int32_t interpSpeed);

// What the two text counters share: the target, the number shown, the count routine.
class TextCounter : public engine::Component {
public:
    void SetValue(int64_t newValue, bool animate);
    int64_t Value() const { return m_value; }
    int64_t FollowValue() const { return m_followValue; }

protected:
    virtual engine::Text* Label() const = 0;
    virtual std::string Prefix() const = 0;
    virtual std::string Suffix() const = 0;
    void Show(int64_t number) const;
    engine::Routine Count();

    int32_t m_valueInterpSpeed = 4;
    float m_valueDelay = 0.03f;
    int64_t m_value = 0;
    int64_t m_followValue = 0;
};

class CoinWidget : public TextCounter {
public:
    void SetMoneyText();
    void HandleMoneyEarned(int64_t newAmmount) { SetValue(newAmmount, true); }

    void Awake() override;
    void OnDestroy() override;
    static void Reflect(engine::Reflector<CoinWidget>& r);

protected:
    engine::Text* Label() const override { return m_currentMoney.Get(); }
    std::string Prefix() const override { return m_currencyPrefix; }
    std::string Suffix() const override { return m_currencySuffix; }

private:
    engine::Ref<engine::Text> m_currentMoney;
    std::string m_currencySuffix;
    std::string m_currencyPrefix;
};

class ResourcesWidget : public TextCounter {
public:
    void Init();
    void HandleResourceChanged(const std::string& resource, int64_t newAmmount);

    void Awake() override;
    void OnDestroy() override;
    static void Reflect(engine::Reflector<ResourcesWidget>& r);

protected:
    engine::Text* Label() const override { return m_currentValue.Get(); }
    std::string Prefix() const override { return m_resourcePrefix; }
    std::string Suffix() const override { return m_resourceSuffix; }

private:
    engine::Ref<engine::Text> m_currentValue;
    std::string m_resource;
    std::string m_resourceSuffix;
    std::string m_resourcePrefix;
};

class ExperienceWidget : public engine::Component {
public:
    void Init();
    void HandleLevelUp(int) { Init(); }
    void HandleXPChanged(float value) { SetValue(value, true); }
    void SetValue(float newValue, bool animate);
    float Value() const { return m_value; }
    float FollowValue() const { return m_followValue; }
    // A race's gain across a level-up, shown as it happened: the bar of `fromLevel` fills from
    // `fromValue` to the end, the level-up tag shows, then the new level's bar fills to the
    // current XP.
    void PlayLevelUp(int fromLevel, float fromValue);
    static constexpr float LEVEL_UP_HOLD_SECONDS = 0.6f;

    void Awake() override;
    void OnDestroy() override;
    static void Reflect(engine::Reflector<ExperienceWidget>& r);

private:
    engine::Routine TransitionXPBar();
    engine::Routine LevelUpSteps();
    void ShowFill(float value) const;
    void ShowLevel(int level) const;

    engine::Ref<engine::Text> m_levelText;
    engine::Ref<engine::Text> m_nextLevelText;
    engine::Ref<engine::Image> m_progressImage;
    engine::Ref<engine::GameObject> m_levelUpTag;  // optional: shown once the bar has filled up
    std::string m_suffix;
    std::string m_prefix;
    int32_t m_valueInterpSpeed = 4;
    float m_valueDelay = 0.03f;
    float m_stepValue = 0.02f;
    float m_value = 0.0f;
    float m_followValue = 0.0f;
};

}  // namespace VNGameplay
