/*
 * Play throws a burst of particles from the object's position in a cone round its up axis, and
 * Update then ages, moves and removes them. Both work on one vector, so a Play during a running
 * burst adds to it, and the system counts as playing until the last particle expires.
 */
#include "platform/render/ParticleSystem.h"

#include <cmath>

#include "platform/loop/Engine.h"

namespace engine {

void ParticleSystem::Play() {
    Random& random = GetEngine().GetRandom();
    const Transform& t = GetTransform();
    glm::vec3 up = t.Up(), right = t.Right(), forward = t.Forward();
    float spread = glm::radians(m_spreadDegrees);
    for (int i = 0; i < m_burstCount; ++i) {
        float around = random.Range(0.0f, 6.2831853f);
        float tilt = random.Range(0.0f, spread);
        glm::vec3 direction =
            up * std::cos(tilt) + (right * std::cos(around) + forward * std::sin(around)) * std::sin(tilt);
        Color color = m_colors.empty() ? Color{} : m_colors[static_cast<size_t>(i) % m_colors.size()];
        // With the defaults, speeds fall between 6.3 and 9 and lifetimes between 2 and 3 seconds,
        // so a burst thins out gradually.
        m_particles.push_back({t.Position(), direction * m_speed * random.Range(0.7f, 1.0f), color, 0.0f,
                               m_lifetime * random.Range(0.8f, 1.2f)});
    }
}

void ParticleSystem::Update() {
    if (m_particles.empty()) return;
    const Time& time = GetEngine().GetTime();
    float dt = m_useUnscaledTime ? time.UnscaledDeltaTime() : time.DeltaTime();
    for (Particle& p : m_particles) {
        p.age += dt;
        p.velocity.y -= m_gravity * dt;
        // At 1/60 s this keeps 97.5% of the velocity; the cap stops a long frame from reversing
        // it.
        p.velocity *= 1.0f - std::min(1.0f, 1.5f * dt);  // air drag: confetti drifts down
        p.position += p.velocity * dt;
    }
    std::erase_if(m_particles, [](const Particle& p) { return p.age >= p.lifetime; });
}

void ParticleSystem::Reflect(Reflector<ParticleSystem>& r) {
    r.Field("burstCount", &ParticleSystem::m_burstCount)
        .Field("speed", &ParticleSystem::m_speed)
        .Field("spread", &ParticleSystem::m_spreadDegrees)
        .Field("lifetime", &ParticleSystem::m_lifetime)
        .Field("gravity", &ParticleSystem::m_gravity)
        .Field("colors", &ParticleSystem::m_colors)
        .Field("useUnscaledTime", &ParticleSystem::m_useUnscaledTime);
}

}  // namespace engine
