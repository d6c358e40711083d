"""Drawn by stages.hanning."""
import stages

stages.hanning()
