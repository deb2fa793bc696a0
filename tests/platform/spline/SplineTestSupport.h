#pragma once
// A headless engine over a content folder of its own, with the spline components registered.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <glm/glm.hpp>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/loop/Engine.h"
#include "platform/spline/SplineComponents.h"
#include "platform/spline/SplineConnection.h"
#include "platform/spline/SplineFollower.h"
#include "platform/spline/TrackSpline.h"
#include "platform/spline/VolumeMeshBuilder.h"
#include "support/ScratchDir.h"
#include "support/ScratchEngine.h"

namespace splinetest {

using testsupport::MakeTempDir;

// Points of a circular arc of `radius` about `centre` in the xz plane, from angle 0 (on +x)
// turning towards +z.
inline std::vector<glm::vec3> ArcPoints(float radius, double radians, int count, glm::vec3 centre = {0, 0, 0}) {
    std::vector<glm::vec3> points;
    for (int i = 0; i < count; ++i) {
        double a = radians * i / (count - 1);
        points.push_back(centre + glm::vec3(float(radius * std::cos(a)), 0.0f, float(radius * std::sin(a))));
    }
    return points;
}

class SplineFixture : public testsupport::ScratchEngineFixture {
protected:
    void RegisterTypes() override { engine::RegisterSplineComponents(); }

    engine::TrackSpline& MakeSpline(const std::string& name, std::vector<glm::vec3> points,
                                    engine::Transform* parent = nullptr) {
        engine::GameObject& object = World().CreateGameObject(name, parent);
        auto& spline = object.AddComponent<engine::TrackSpline>();
        spline.SetPoints(std::move(points));
        return spline;
    }
};

inline double Distance(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(glm::dvec3(a) - glm::dvec3(b));
}

}  // namespace splinetest
