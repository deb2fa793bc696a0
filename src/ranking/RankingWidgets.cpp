/*
 * Shows the ranking in two ways: as rows created once from a template, and as fixed rows rewritten
 * whenever the order changes. RankingWidget::Start copies the list, instantiates one row per
 * element and fills it through RankingCell::Init. RealTimeRankingWidget draws once in Awake and
 * again on each RankingChanged, with an extra row for a local player ranked below the fixed ones.
 * Both read the shared list in Ranking and rely on its order, as neither sorts.
 */
#include "ranking/RankingWidgets.h"

#include "platform/content/Template.h"
#include "platform/loop/Engine.h"
#include "platform/object/GameObject.h"
#include "platform/object/World.h"
#include "platform/ui/RectTransform.h"
#include "ranking/Ranking.h"

namespace VNGameplay {

void RankingCell::Reflect(engine::Reflector<RankingCell>& r) {
    r.Field("m_pointsSuffix", &RankingCell::m_pointsSuffix)
        .Field("m_pointsPrefix", &RankingCell::m_pointsPrefix)
        .Field("m_renderer", &RankingCell::m_renderer)
        .Field("m_name", &RankingCell::m_name)
        .Field("m_points", &RankingCell::m_points)
        .Field("m_position", &RankingCell::m_position)
        .Field("m_colorLocalPlayerDifferent", &RankingCell::m_colorLocalPlayerDifferent)
        .Field("m_otherColor", &RankingCell::m_otherColor)
        .Field("m_playerColor", &RankingCell::m_playerColor)
        .Field("m_colorWinningPositions", &RankingCell::m_colorWinningPositions)
        .Field("m_firstColor", &RankingCell::m_firstColor)
        .Field("m_secondColor", &RankingCell::m_secondColor)
        .Field("m_thirdColor", &RankingCell::m_thirdColor)
        .Field("m_normalColor", &RankingCell::m_normalColor);
}

// Takes a zero-based position and prints it one higher, so 0 reads "1" and gets m_firstColor,
// while 3 reads "4" and gets m_normalColor. Each label is optional, and with a colour flag off the
// matching colour stays as the template set it.
void RankingCell::Init(const std::string& name, int points, int position, bool isPlayer) {
    if (m_name) m_name->text = name;
    if (m_points) m_points->text = m_pointsPrefix + std::to_string(points) + m_pointsSuffix;
    if (m_colorLocalPlayerDifferent && m_renderer) m_renderer->color = isPlayer ? m_playerColor : m_otherColor;
    if (m_position) {
        m_position->text = std::to_string(position + 1);
        if (m_colorWinningPositions) {
            m_position->color = position == 0   ? m_firstColor
                                : position == 1 ? m_secondColor
                                : position == 2 ? m_thirdColor
                                                : m_normalColor;
        }
    }
}

void RankingWidget::Reflect(engine::Reflector<RankingWidget>& r) {
    r.Field("m_cellModel", &RankingWidget::m_cellModel)
        .Field("m_layout", &RankingWidget::m_layout)
        .Field("m_rowSpacing", &RankingWidget::m_rowSpacing);
}

// Runs once, so these rows keep the order, names and points of this moment; later ranking changes
// do not reach them. The list is sorted only in Ranking::LateUpdate, so a change still waiting for
// that sort is not reflected in the row order.
void RankingWidget::Start() {
    if (!m_cellModel || !m_layout) return;
    engine::World& world = GetWorld();
    const auto& ranking = Ranking::RankedPlayers();
    // A snapshot: rows made below may register elements of their own.
    std::vector<RankedPlayer*> snapshot(ranking.begin(), ranking.end());
    for (size_t i = 0; i < snapshot.size(); ++i) {
        engine::GameObject& row = engine::Instantiate(world, *m_cellModel.target, &m_layout->GetTransform(), nullptr,
                                                      nullptr, &world.GetEngine().GetResources());
        // Offsets each row from the template's own position: with a spacing of 40, row 0 stays put
        // and row 2 has 80 taken from its y.
        if (auto* rect = row.GetComponent<engine::RectTransform>())
            rect->anchoredPosition.y -= m_rowSpacing * static_cast<float>(i);
        if (auto* cell = row.GetComponent<RankingCell>())
            cell->Init(snapshot[i]->Name(), snapshot[i]->Points(), static_cast<int>(i), snapshot[i]->IsLocalPlayer());
    }
}

void RealTimeRankingWidget::Reflect(engine::Reflector<RealTimeRankingWidget>& r) {
    r.Field("m_pointsSuffix", &RealTimeRankingWidget::m_pointsSuffix)
        .Field("m_elements", &RealTimeRankingWidget::m_elements)
        .Field("m_rankingRenderers", &RealTimeRankingWidget::m_rankingRenderers)
        .Field("m_rankingNames", &RealTimeRankingWidget::m_rankingNames)
        .Field("m_rankingPoints", &RealTimeRankingWidget::m_rankingPoints)
        .Field("m_extraElement", &RealTimeRankingWidget::m_extraElement)
        .Field("m_rankingExtraRenderer", &RealTimeRankingWidget::m_rankingExtraRenderer)
        .Field("m_rankingExtraName", &RealTimeRankingWidget::m_rankingExtraName)
        .Field("m_rankingExtraPoints", &RealTimeRankingWidget::m_rankingExtraPoints)
        .Field("m_extraRank", &RealTimeRankingWidget::m_extraRank)
        .Field("m_colorLocalPlayerDifferent", &RealTimeRankingWidget::m_colorLocalPlayerDifferent)
        .Field("m_otherColor", &RealTimeRankingWidget::m_otherColor)
        .Field("m_playerColor", &RealTimeRankingWidget::m_playerColor)
        .Field("m_otherPlayerTextColour", &RealTimeRankingWidget::m_otherPlayerTextColour)
        .Field("m_playerTextColour", &RealTimeRankingWidget::m_playerTextColour);
}

// Draws at once because RankingChanged is sent only after a sort; until then the rows would keep
// whatever the scene gave them.
void RealTimeRankingWidget::Awake() {
    Ranking::RankingChanged.Subscribe(Ranking::BasicDelegate::Of<&RealTimeRankingWidget::Ranking_RankingChanged>(this));
    UpdateScore();
}

// Builds the delegate from the same method and object as Awake, so that it matches the
// subscription; left in place, the event would call into a destroyed widget.
void RealTimeRankingWidget::OnDestroy() {
    Ranking::RankingChanged.Unsubscribe(
        Ranking::BasicDelegate::Of<&RealTimeRankingWidget::Ranking_RankingChanged>(this));
}

void RealTimeRankingWidget::WritePoints(engine::Text& label, int points) const {
    label.text = std::to_string(points);
    label.text += m_pointsSuffix;
}

// Fills row i from list index i, then decides on the extra row. With 3 rows and the local player
// at index 4, the rows show the first three elements and the extra one shows that player with rank
// 5. An empty list hides every row and the extra element.
void RealTimeRankingWidget::UpdateScore() {
    const auto& ranking = Ranking::RankedPlayers();
    const size_t count = ranking.size();
    bool localVisible = false;
    for (size_t i = 0; i < m_elements.size(); ++i) {
        if (m_elements[i]) m_elements[i]->SetActive(i < count);
        // Rows beyond the end of the list are only hidden; their old text stays and is overwritten
        // when the list grows to reach them again.
        if (i >= count) continue;
        const RankedPlayer& e = *ranking[i];
        // The label and renderer lists are matched to m_elements by index and may be shorter or
        // have gaps, hence a bounds and null check before each use.
        if (i < m_rankingNames.size() && m_rankingNames[i]) {
            if (m_colorLocalPlayerDifferent)
                m_rankingNames[i]->color = e.IsLocalPlayer() ? m_playerTextColour : m_otherPlayerTextColour;
            m_rankingNames[i]->text = e.Name();
        }
        if (i < m_rankingPoints.size() && m_rankingPoints[i]) WritePoints(*m_rankingPoints[i], e.Points());
        if (m_colorLocalPlayerDifferent) {
            // Recorded only while the colour flag is on. With it off, a local player in the fixed
            // rows still gets no extra row on their account, because the search below starts after
            // those rows.
            if (e.IsLocalPlayer()) localVisible = true;
            if (i < m_rankingRenderers.size() && m_rankingRenderers[i])
                m_rankingRenderers[i]->color = e.IsLocalPlayer() ? m_playerColor : m_otherColor;
        }
    }
    if (!m_extraElement) return;
    if (localVisible) {
        m_extraElement->SetActive(false);
        return;
    }
    const RankedPlayer* found = nullptr;
    size_t foundIndex = 0;
    // Starts at the first index without a fixed row, so nobody is shown twice; when the list fits
    // in the rows the loop does not run and the extra element is hidden. If several local elements
    // lie beyond the rows, the last one is kept.
    for (size_t i = m_elements.size(); i < count; ++i)
        if (ranking[i]->IsLocalPlayer()) {
            found = ranking[i];
            foundIndex = i;
        }
    // With no local element to show, a row reading place 0 would only confuse: it is hidden.
    m_extraElement->SetActive(found != nullptr);
    if (!found) return;
    if (m_rankingExtraName) m_rankingExtraName->text = found->Name();
    if (m_rankingExtraPoints) WritePoints(*m_rankingExtraPoints, found->Points());
    if (m_extraRank) m_extraRank->text = std::to_string(foundIndex + 1);
}

}  // namespace VNGameplay
