#pragma once
// Registers "Animator" and the data assets "AnimationClip" and "AnimatorController" with the
// global type registry. Safe to call more than once.
namespace engine {

void RegisterAnimationTypes();

}  // namespace engine
