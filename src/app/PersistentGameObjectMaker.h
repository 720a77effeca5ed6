#pragma once
// BPersistentGameObjectMaker: makes a persistent object from its template the first time a scene
// holding the maker is loaded, and nothing on later loads.
//
// Awake looks for a live BPersistentGameObject on an object named NameToCheck + "(Clone)" (the
// name Instantiate gives a copy of the template). With none, it instantiates the template at
// "Prefabs/" + NameToCheck (whose BPersistentGameObject then keeps the copy through loads). Either
// way the maker's own object is destroyed. NameToCheck must be known by Awake: pass it to
// AddComponent, or add the maker to an inactive object and set it before activating.
#include <string>

#include "platform/Component.h"

namespace gf {

class BPersistentGameObjectMaker : public Component {
public:
    BPersistentGameObjectMaker() = default;
    explicit BPersistentGameObjectMaker(std::string nameToCheck) : NameToCheck(std::move(nameToCheck)) {}

    // The template's name under "Prefabs/".
    std::string NameToCheck;

    void Awake() override;
};

}  // namespace gf
