#pragma once
// BReverseLookUp: sits on a block's visual object and leads back to the block it shows. Set by
// the world renderer when it makes the visual; read by pickups. Weak: a visual may outlive its
// block for the frames of a destroy, and then BlockRef reads empty.
#include <memory>

#include "platform/Component.h"

namespace gf {

class Block;

class BReverseLookUp : public Component {
public:
    std::weak_ptr<Block> BlockRef;
};

}  // namespace gf
