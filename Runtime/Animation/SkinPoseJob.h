#pragma once

// The skin-pose job: fills an AnimatorSkinJobData's output from its animator's evaluated
// skeleton. Runs on a worker after the animator's pose fence; installed as SkinPoseJobHook while
// the animation module runs. userData is the AnimatorSkinJobData.
void SkinPoseJob(void* userData);
