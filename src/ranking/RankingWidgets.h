#pragma once
// Two displays of the ranking: a list of every element built once when it starts
// (RankingWidget, one RankingCell per element), and a live one (RealTimeRankingWidget) that
// fills prepared rows with the leading elements on every new order and shows the local
// player in an extra row when it is not among them.
#include <string>
#include <vector>

#include "platform/content/Reflection.h"
#include "platform/content/Template.h"
#include "platform/object/Component.h"
#include "platform/ui/Graphics.h"

namespace VNGameplay {

namespace RankingColours {
inline constexpr engine::Color BLACK{0, 0, 0, 1};
inline constexpr engine::Color GREY{0.5f, 0.5f, 0.5f, 1};
inline constexpr engine::Color YELLOW{1, 0.92156863f, 0.015686275f, 1};
inline constexpr engine::Color MAGENTA{1, 0, 1, 1};
}  // namespace RankingColours

class RankingCell : public engine::Component {
public:
    // `position` is the 0-based index in the ranking.
    void Init(const std::string& name, int points, int position, bool isPlayer);
    static void Reflect(engine::Reflector<RankingCell>& r);

private:
    std::string m_pointsSuffix = "pts";
    std::string m_pointsPrefix = "$";
    engine::Ref<engine::Image> m_renderer;
    engine::Ref<engine::Text> m_name;
    engine::Ref<engine::Text> m_points;
    engine::Ref<engine::Text> m_position;
    bool m_colorLocalPlayerDifferent = false;
    engine::Color m_otherColor = RankingColours::BLACK;
    engine::Color m_playerColor = RankingColours::GREY;
    bool m_colorWinningPositions = true;
    engine::Color m_firstColor = RankingColours::YELLOW;
    engine::Color m_secondColor = RankingColours::GREY;
    engine::Color m_thirdColor = RankingColours::MAGENTA;
    engine::Color m_normalColor = RankingColours::BLACK;
};

class RankingWidget : public engine::Component {
public:
    void Start() override;
    static void Reflect(engine::Reflector<RankingWidget>& r);

private:
    engine::TemplateRef m_cellModel;
    // The container the rows go under, stacked downwards by `m_rowSpacing` canvas units (the
    // engine has no layout groups).
    engine::Ref<engine::GameObject> m_layout;
    float m_rowSpacing = 100.0f;
};

class RealTimeRankingWidget : public engine::Component {
public:
    void Ranking_RankingChanged() { UpdateScore(); }
    void UpdateScore();

    void Awake() override;
    void OnDestroy() override;
    static void Reflect(engine::Reflector<RealTimeRankingWidget>& r);

private:
    void WritePoints(engine::Text& label, int points) const;

    std::string m_pointsSuffix = "pts";
    std::vector<engine::Ref<engine::GameObject>> m_elements;
    std::vector<engine::Ref<engine::Image>> m_rankingRenderers;
    std::vector<engine::Ref<engine::Text>> m_rankingNames;
    std::vector<engine::Ref<engine::Text>> m_rankingPoints;
    engine::Ref<engine::GameObject> m_extraElement;
    engine::Ref<engine::Image> m_rankingExtraRenderer;
    engine::Ref<engine::Text> m_rankingExtraName;
    engine::Ref<engine::Text> m_rankingExtraPoints;
    engine::Ref<engine::Text> m_extraRank;
    bool m_colorLocalPlayerDifferent = true;
    engine::Color m_otherColor = RankingColours::BLACK;
    engine::Color m_playerColor = RankingColours::YELLOW;
    engine::Color m_otherPlayerTextColour = RankingColours::GREY;
    engine::Color m_playerTextColour = RankingColours::BLACK;
};

}  // namespace VNGameplay
