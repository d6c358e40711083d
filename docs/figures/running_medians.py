"""Drawn by stages.running_medians."""
import stages

stages.running_medians()
