"""Drawn by stages.end_value_rule."""
import stages

stages.end_value_rule()
