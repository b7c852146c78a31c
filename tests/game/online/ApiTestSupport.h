#pragma once
// Runs Api routines on a component of a test world and records what they call back.

#include "game/online/Api.h"
#include "tests/support/World.h"

#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace testing_support {

class Caller : public engine::Behaviour {
public:
    std::vector<std::string> answers;
    engine::CoroutineHandle request;

    game::Api::CallbackDelegate Callback() {
        return [this](const std::string& body) { answers.push_back(body); };
    }
};

class ApiWorld : public World {
protected:
    Caller* caller = nullptr;

    void SetUp() override { caller = engine::GameObject::Create("Caller")->AddComponent<Caller>(); }

    /// starts the routine and ticks until it ends (5 s of wall time at most)
    bool Run(engine::Coroutine routine) {
        caller->request = caller->StartCoroutine(std::move(routine));
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (caller->request.IsRunning() && std::chrono::steady_clock::now() < deadline) {
            Tick();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return !caller->request.IsRunning();
    }
};

} // namespace testing_support
