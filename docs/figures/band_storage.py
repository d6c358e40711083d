"""Drawn by stages.band_storage."""
import stages

stages.band_storage()
